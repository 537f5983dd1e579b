import { useEffect, type ComponentType } from 'react'
import { CloseButton, ModalFrame } from '../ui'
import { useAuthStore, type AuthModalMode } from './authStore'
import { CreateAccountForm, ForgotPasswordForm, ResetPasswordForm, SignInForm } from './authForms'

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
    <ModalFrame onBackdropClick={closeAuthModal} panelClassName="relative max-w-sm p-6">
      <CloseButton look="corner" label="Close" onClick={closeAuthModal} />
      {/* A new mode is a new form: its typed values and flags start empty. */}
      <Form key={mode} />
    </ModalFrame>
  )
}
