import { ApiError } from './apiError'
import type { CustomOpening, CustomOpeningDraft } from './records'

/** The two requests that saving a custom opening takes. */
export interface CustomOpeningService {
  createCustomOpening(draft: CustomOpeningDraft): Promise<CustomOpening>
  getCustomOpenings(): Promise<CustomOpening[]>
}

/** What makes two custom openings the same line: every key that a save sends. */
function lineKey(line: CustomOpeningDraft): string {
  const { name, description, side, moveSequenceSan, moveSequenceUci, startingFen, finalFen } = line
  return JSON.stringify([name, description, side, moveSequenceSan, moveSequenceUci, startingFen, finalFen])
}

/** The service's refusal of a request, which therefore stored nothing, as against an answer lost on its way. */
function refusedByService(error: unknown): boolean {
  return error instanceof ApiError && error.status >= 400 && error.status < 500
}

/**
 * Saves custom openings so that one save never makes two records, over a create that is not
 * safe to repeat. A save whose answer was lost (no answer, a cut one, a failure of the service
 * itself) may or may not have been stored; the service's list tells which: a record of the same
 * line that was not there before the save is the one it stored. Until a list has told, the next
 * save of that line asks the list before it creates anything. The records of a line held before
 * a save are therefore read first, at every save.
 */
export function customOpeningSaves(service: CustomOpeningService) {
  /** The session's saves whose answers were lost and are still unsure, by line: the ids of that line's records before them. */
  let unsure = new Map<string, ReadonlySet<string>>()

  const idsOf = (list: readonly CustomOpening[], key: string) =>
    new Set(list.filter((entry) => lineKey(entry) === key).map((entry) => entry.id))
  const storedSince = (list: readonly CustomOpening[], key: string, before: ReadonlySet<string>) =>
    list.find((entry) => lineKey(entry) === key && !before.has(entry.id))

  return {
    /** The record the service stored for the draft; fails when it stored none, or cannot yet tell. */
    async save(draft: CustomOpeningDraft): Promise<CustomOpening> {
      const saves = unsure
      const key = lineKey(draft)
      const list = await service.getCustomOpenings()
      const earlier = saves.get(key)
      const landed = earlier && storedSince(list, key, earlier)
      saves.delete(key)
      if (landed) return landed

      const before = idsOf(list, key)
      try {
        return await service.createCustomOpening(draft)
      } catch (error) {
        if (refusedByService(error)) throw error
        saves.set(key, before)
        const stored = storedSince(await service.getCustomOpenings().catch(() => []), key, before)
        if (!stored) throw error
        saves.delete(key)
        return stored
      }
    },

    /** A session ended: its unsure saves say nothing of the next session's records. */
    endSession() {
      unsure = new Map()
    },
  }
}
