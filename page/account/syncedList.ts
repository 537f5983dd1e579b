/** What tells an entry of a list apart from the others: a book id, or a custom opening's id. */
export type EntryKey = number | string

/** Where a load's reply is shown. */
export interface ListView<E> {
  readonly shown: () => readonly E[]
  readonly show: (list: readonly E[]) => void
}

/**
 * The order of one list's loads and the page's own changes. The page shows the service's list as
 * last loaded, except for the entries that its changes decide: an entry's change decides it from
 * the moment it is shown until every load that could have been answered before the service made
 * the change is in, since such a reply may still hold the entry as it was. A reply never lands
 * over one from a load that began later.
 */
export function syncedList<E extends { id: string }>(
  keyOf: (entry: E) => EntryKey,
  fetch: () => Promise<readonly E[]>,
  view: ListView<E>,
) {
  /** Orders the loads' beginnings and the changes' ends. */
  let clock = 0
  /** When the load whose reply the list rests on began. */
  let landed = 0
  let loadsOut = 0
  /** Changes under way, by entry. */
  const changing = new Map<EntryKey, number>()
  /** When the latest change of an entry ended. */
  const changed = new Map<EntryKey, number>()
  /** Counts the sessions, so that what an ended session began lands nowhere. */
  let session = 0

  const decidedByPage = (since: number) => (entry: E) => {
    const key = keyOf(entry)
    return changing.has(key) || (changed.get(key) ?? 0) > since
  }

  return {
    /** A change of the entry `key` is shown; the function returned ends it, however it went. */
    change(key: EntryKey): () => void {
      const began = session
      changing.set(key, (changing.get(key) ?? 0) + 1)
      let ended = false
      return () => {
        if (ended || began !== session) return
        ended = true
        const left = changing.get(key)! - 1
        if (left === 0) changing.delete(key)
        else changing.set(key, left)
        changed.set(key, ++clock)
      }
    },

    /** Loads the list into `view`; a failed load keeps what it shows. */
    async load(): Promise<void> {
      const began = session
      const sentAt = ++clock
      loadsOut++
      try {
        const reply = await fetch()
        if (began !== session || sentAt < landed) return
        landed = sentAt
        view.show(withPageEntries(reply, view.shown(), decidedByPage(sentAt)))
      } catch {
        // a background load keeps what the page shows
      } finally {
        // Loads that begin from now on see every change made so far.
        if (began === session && --loadsOut === 0) changed.clear()
      }
    },

    /** The session ended: neither its loads nor its changes touch the list any more. */
    endSession() {
      session++
      loadsOut = 0
      changing.clear()
      changed.clear()
    },
  }
}

/**
 * The service's list `reply` with the entries that the page decides taken from `shown`: one the
 * reply holds too, by its id, keeps its place there; the others are new and go at the end.
 */
export function withPageEntries<E extends { id: string }>(
  reply: readonly E[],
  shown: readonly E[],
  decidedByPage: (entry: E) => boolean,
): readonly E[] {
  const own = new Map(shown.filter(decidedByPage).map((entry) => [entry.id, entry]))
  const placed = reply.flatMap((entry) => {
    if (!decidedByPage(entry)) return [entry]
    const kept = own.get(entry.id)
    own.delete(entry.id)
    return kept ? [kept] : []
  })
  return [...placed, ...own.values()]
}
