// The four forms of the account dialog. Each keeps its typed values, its submitted flag and, for
// the two password forms, its done flag while it is shown.
import { useState, type FormEvent } from 'react'
import { authStore, useAuthStore, type AuthModalMode } from './authStore'
import { DialogCard, ErrorBox, FormField, LinkButton, SubmitButton, SuccessBox } from './authDialogParts'
import { authFormRules, fieldErrors, submitForm, type FormValues } from './formRules'

/** The form of one mode: its fields with their errors once submitted, and its submit. */
function useAuthForm(mode: AuthModalMode, onDone?: (values: FormValues) => void) {
  const form = authFormRules[mode]
  const [values, setValues] = useState<FormValues>({})
  const [submitted, setSubmitted] = useState(false)
  const errors = submitted ? fieldErrors(form, values) : {}

  async function onSubmit(event: FormEvent) {
    event.preventDefault()
    setSubmitted(true)
    const sent = values
    if ((await submitForm(form, sent, authStore.getState())) === true) onDone?.(sent)
  }

  return (
    <form noValidate onSubmit={(event) => void onSubmit(event)} className="flex flex-col gap-4">
      <ErrorBox />
      {form.fields.map((field, index) => (
        <FormField
          key={field.id}
          // A dialog takes the keyboard focus into its form.
          autoFocus={index === 0}
          label={field.label}
          id={field.id}
          type={field.type}
          autoComplete={field.autoComplete}
          value={values[field.name] ?? ''}
          error={errors[field.name] ?? null}
          onChange={(typed) => setValues((current) => ({ ...current, [field.name]: typed }))}
        />
      ))}
      <SubmitButton label={form.submitLabel} />
    </form>
  )
}

export function SignInForm() {
  const form = useAuthForm('login')
  return (
    <DialogCard
      title="Sign in"
      subtitle="Sign in to sync favourites and custom openings."
      footer={
        <>
          <p>
            No account? <LinkButton to="register">Create one</LinkButton>
          </p>
          <p>
            <LinkButton to="forgot">Forgot password?</LinkButton>
          </p>
        </>
      }
    >
      {form}
    </DialogCard>
  )
}

export function CreateAccountForm() {
  const form = useAuthForm('register')
  return (
    <DialogCard
      title="Create account"
      subtitle="Free — unlocks favourites and custom openings."
      footer={
        <p>
          Already have an account? <LinkButton to="login">Sign in</LinkButton>
        </p>
      }
    >
      {form}
    </DialogCard>
  )
}

export function ForgotPasswordForm() {
  const [sentTo, setSentTo] = useState<string | null>(null)
  const form = useAuthForm('forgot', (values) => setSentTo(values.email ?? ''))
  return (
    <DialogCard
      title="Reset password"
      subtitle="We’ll email you a link if an account exists."
      footer={
        <p>
          Remembered it? <LinkButton to="login">Back to sign in</LinkButton>
        </p>
      }
    >
      {sentTo === null ? form : <SuccessBox>If an account exists for {sentTo}, a reset link is on its way.</SuccessBox>}
    </DialogCard>
  )
}

export function ResetPasswordForm() {
  const pendingResetToken = useAuthStore((state) => state.pendingResetToken)
  const [done, setDone] = useState(false)
  const form = useAuthForm('reset', () => setDone(true))

  if (!pendingResetToken && !done) {
    return (
      <DialogCard title="Reset password" footer={<LinkButton to="login">Back to sign in</LinkButton>}>
        <p className="text-sm text-slate-300">
          This reset link is missing or invalid. Request a new one from the sign-in screen.
        </p>
      </DialogCard>
    )
  }
  return (
    <DialogCard
      title="Choose a new password"
      footer={done ? <LinkButton to="login">Continue to sign in</LinkButton> : undefined}
    >
      {done ? <SuccessBox>Your password has been updated. You can sign in now.</SuccessBox> : form}
    </DialogCard>
  )
}
