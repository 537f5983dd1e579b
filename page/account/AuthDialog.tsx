import { useEffect, type ComponentType } from 'react'
import { useAuthStore, type AuthModalMode } from './authStore'
import { CreateAccountForm, ForgotPasswordForm, ResetPasswordForm, SignInForm } from './authForms'
import { Backdrop } from './look'

const formOfMode: Record<AuthModalMode, ComponentType> = {
  login: SignInForm,
  register: CreateAccountForm,
  forgot: ForgotPasswordForm,
  reset: ResetPasswordForm,
}

/** Sign in, create an account, ask for a reset link, choose a new password: the form of `authModalMode`. */
export function AuthDialog() {
  const mode = useAuthStore((state) => state.authModalMode)
  const closeAuthModal = useAuthStore((state) => state.closeAuthModal)
  const open = mode !== null

  // Escape closes the dialog from anywhere in the window, watched only while it is shown.
  useEffect(() => {
    if (!open) return
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeAuthModal()
    }
    window.addEventListener('keydown', onKey)
    return () => window.removeEventListener('keydown', onKey)
  }, [open, closeAuthModal])

  if (mode === null) return null
  const Form = formOfMode[mode]
  return (
    <Backdrop onClose={closeAuthModal}>
      <div role="dialog" aria-modal="true" className="relative w-full max-w-sm rounded-xl border border-slate-700 bg-slate-900 p-6 shadow-2xl">
        <button
          type="button"
          aria-label="Close"
          onClick={closeAuthModal}
          className="absolute top-3 right-3 flex h-7 w-7 items-center justify-center rounded-full text-slate-400 hover:bg-slate-800 hover:text-slate-100"
        >
          ×
        </button>
        {/* A new mode is a new form: its typed values and flags start empty. */}
        <Form key={mode} />
      </div>
    </Backdrop>
  )
}
