/** Every failed account operation fails with one of these. */
export class ApiError extends Error {
  override readonly name = 'ApiError'
  /** The HTTP status; 0 when the service could not be reached. */
  readonly status: number
  /** "offline", the service's own code, or "http_<status>". */
  readonly code: string
  readonly offline: boolean

  constructor(status: number, code: string, message: string, offline = false) {
    super(message)
    this.status = status
    this.code = code
    this.offline = offline
  }
}

export const offlineSentence = 'Can’t reach the server right now. You can keep using the trainer as a guest.'
const unknownFailureSentence = 'Something went wrong. Please try again.'

/** The one sentence the user sees for a failed account action. */
export function describeAuthError(error: unknown): string {
  if (error instanceof ApiError) return error.offline ? offlineSentence : error.message
  if (error instanceof Error) return error.message
  return unknownFailureSentence
}
