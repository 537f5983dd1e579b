import { ReplayError } from '../book'

// The sentences the main store keeps for its failures: those of the explorer's error banner, and
// the text of the error screen after a failed book load.

export const unknownLineText = (id: number) => `Unknown opening line ${id}.`

export const missingSavedOpeningText = 'That saved opening is no longer in the opening book.'

/** The message a failure carries, or null when it carries none. */
function messageOf(error: unknown): string | null {
  const message = (error as { message?: unknown } | null | undefined)?.message
  return typeof message === 'string' && message !== '' ? message : null
}

/**
 * What the error screen says about a failed book load: the failure's message, or the text of a
 * thrown value that is no error; null when neither has anything to say (an error without a
 * message), so that the screen falls back to its own sentence.
 */
export function loadFailureText(error: unknown): string | null {
  return messageOf(error) ?? (error instanceof Error ? null : String(error) || null)
}

/** Why a book line could not be shown on the board. */
export function replayFailureText(error: unknown): string {
  if (error instanceof ReplayError) return `Couldn't replay line: illegal move "${error.san}" at ply ${error.ply}.`
  return messageOf(error) ?? String(error)
}

/** Why a custom opening could not be put on the board. */
export function customLineFailureText(error: unknown): string {
  if (error instanceof ReplayError) return `Couldn't load opening: illegal move "${error.san}" at ply ${error.ply}.`
  return messageOf(error) ?? 'Could not load this opening.'
}
