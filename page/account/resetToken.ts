/** The password-reset token that the page was launched with ("?reset_token=…"), or null. */
export function readResetToken(query: string = globalThis.location?.search ?? ''): string | null {
  try {
    return new URLSearchParams(query).get('reset_token') || null
  } catch {
    return null
  }
}
