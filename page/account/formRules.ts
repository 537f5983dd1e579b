// The account dialog's four forms as data: their fields, the rule of each field, their texts and
// what a valid submit asks of the account store.
import type { AuthModalMode, AuthStore } from './authStore'

export type FormValues = Readonly<Record<string, string>>

/** The error text of a field's value, or null when the value passes. */
export type FieldRule = (value: string, values: FormValues) => string | null

/** Counted as the user sees them: a letter outside the basic plane is one character. */
const characterCount = (text: string) => Array.from(text).length

const emailPattern = /^\S+@\S+\.\S+$/

export const fieldRules = {
  email: (value) => (emailPattern.test(value) ? null : 'Enter a valid email.'),
  signInPassword: (value) => (value !== '' ? null : 'Password is required.'),
  displayName: (value) => (characterCount(value.trim()) >= 2 ? null : 'Name must be at least 2 characters.'),
  newPassword: (value) => (characterCount(value) >= 8 ? null : 'Use at least 8 characters.'),
  confirmation: (value, values) => (value === values.password ? null : 'Passwords don’t match.'),
} satisfies Record<string, FieldRule>

/** One field of an account form: the key of its value, its label and input, and its rule. */
export interface AuthFormField {
  /** The key of the field's value. */
  readonly name: string
  readonly label: string
  readonly id: string
  readonly type: 'email' | 'password' | 'text'
  readonly autoComplete: string
  readonly rule: FieldRule
}

/** An account form's fields with their rules, its submit label, and what a valid submit sends. */
export interface AuthFormRules {
  readonly fields: readonly AuthFormField[]
  readonly submitLabel: string
  /** Sends the valid values; completes with the store action's outcome. */
  readonly send: (values: FormValues, store: AuthStore) => Promise<boolean>
}

const emailField = (id: string): AuthFormField => ({
  name: 'email',
  label: 'Email',
  id,
  type: 'email',
  autoComplete: 'email',
  rule: fieldRules.email,
})

const value = (values: FormValues, name: string) => values[name] ?? ''

export const authFormRules: Record<AuthModalMode, AuthFormRules> = {
  login: {
    fields: [
      emailField('login-email'),
      {
        name: 'password',
        label: 'Password',
        id: 'login-password',
        type: 'password',
        autoComplete: 'current-password',
        rule: fieldRules.signInPassword,
      },
    ],
    submitLabel: 'Sign in',
    send: (values, store) => store.login(value(values, 'email'), value(values, 'password')),
  },
  register: {
    fields: [
      {
        name: 'displayName',
        label: 'Display name',
        id: 'register-name',
        type: 'text',
        autoComplete: 'nickname',
        rule: fieldRules.displayName,
      },
      emailField('register-email'),
      {
        name: 'password',
        label: 'Password',
        id: 'register-password',
        type: 'password',
        autoComplete: 'new-password',
        rule: fieldRules.newPassword,
      },
    ],
    submitLabel: 'Create account',
    send: (values, store) =>
      store.register(value(values, 'email'), value(values, 'password'), value(values, 'displayName').trim()),
  },
  forgot: {
    fields: [emailField('forgot-email')],
    submitLabel: 'Send reset link',
    send: (values, store) => store.forgotPassword(value(values, 'email')),
  },
  reset: {
    fields: [
      {
        name: 'password',
        label: 'New password',
        id: 'reset-password',
        type: 'password',
        autoComplete: 'new-password',
        rule: fieldRules.newPassword,
      },
      {
        name: 'confirm',
        label: 'Confirm password',
        id: 'reset-confirm',
        type: 'password',
        autoComplete: 'new-password',
        rule: fieldRules.confirmation,
      },
    ],
    submitLabel: 'Update password',
    // Only a pending token can be sent; without one the form is not offered at all.
    send: async (values, store) => {
      const token = store.pendingResetToken
      return token !== null && store.resetPassword(token, value(values, 'password'))
    },
  },
}

/** Each field's error text for these values, by field name; a passing field has none. */
export function fieldErrors(form: AuthFormRules, values: FormValues): Record<string, string> {
  const errors: Record<string, string> = {}
  for (const field of form.fields) {
    const error = field.rule(value(values, field.name), values)
    if (error) errors[field.name] = error
  }
  return errors
}

/**
 * A submit: nothing is sent unless every field passes. Gives null when nothing was sent, else the
 * action's outcome.
 */
export async function submitForm(form: AuthFormRules, values: FormValues, store: AuthStore): Promise<boolean | null> {
  if (Object.keys(fieldErrors(form, values)).length > 0) return null
  return form.send(values, store)
}
