/**
 * What the service holds for one favourite star while changes to it are under way: its entry, or
 * null for none. A change that the service refuses leaves it as it was.
 */
export interface Star<E> {
  held: E | null
  /** Where `held` goes back into the page's list: its place there when the changes began, or -1 for the end. */
  heldAt: number
}

/** How a change of a star went: the service took it, it failed (refused, or its answer lost), or it was never sent. */
export type ChangeOutcome = 'accepted' | 'failed' | 'unsent'

/** One change of a star, in its place among the star's changes. */
export interface StarTurn<E> {
  readonly star: Star<E>
  /** Whether an entry of the page's list is this star's. */
  readonly isStar: (entry: E) => boolean
  /** Resolves once the star's earlier changes are answered: true while the session that made them lasts. */
  readonly ready: Promise<boolean>
  /**
   * Sends the change once it is its turn, and that of `alongside` (a change of another star that
   * the service makes with this one), and holds what the service answers.
   */
  send(change: () => Promise<E | null>, alongside?: Pick<StarTurn<unknown>, 'ready'>): Promise<ChangeOutcome>
  /** Ends the change; true when it was the star's last, so that the page should now show `star.held`. */
  done(): boolean
}

interface Run<E> {
  readonly star: Star<E>
  /** Resolves when the star's latest change ends. */
  tail: Promise<void>
}

/** A star with no change under way holds what the page shows: the entry at `heldAt`, if any. */
const atRest = <E>(shown: readonly E[], heldAt: number): Run<E> => ({
  star: { held: shown[heldAt] ?? null, heldAt },
  tail: Promise.resolve(),
})

/**
 * The changes to a kind of star (openings' or variations'), by book id: each star's changes reach
 * the service one at a time in the order of the clicks, so that a quick second click cannot
 * overtake the first. A star at rest holds what the page shows. `changeOf` tells the star's list
 * that a change of the star is shown, and returns how to tell it the change has ended.
 */
export function starRuns<E>(idOf: (entry: E) => number, changeOf: (id: number) => () => void) {
  let runs = new Map<number, Run<E>>()

  return {
    /** Queues a change of the star `id`; `shown` is the page's list before the click shows it. */
    join(id: number, shown: readonly E[]): StarTurn<E> {
      const current = runs
      const isStar = (entry: E) => idOf(entry) === id
      const run = current.get(id) ?? atRest(shown, shown.findIndex(isStar))
      current.set(id, run)
      const earlier = run.tail
      let finish = () => {}
      const ended = new Promise<void>((resolve) => (finish = resolve))
      run.tail = ended
      const ready = earlier.then(() => runs === current)
      const endChange = changeOf(id)
      return {
        star: run.star,
        isStar,
        ready,
        async send(change, alongside) {
          const inTurn = await Promise.all([ready, alongside?.ready ?? true])
          if (!inTurn.every(Boolean)) return 'unsent'
          try {
            holdAnswer(run.star, await change())
            return 'accepted'
          } catch {
            // A refused change leaves the service as it was, and so what its star holds; one
            // whose answer was lost may not, which the star's list learns from a reload.
            return 'failed'
          }
        },
        done() {
          finish()
          endChange()
          // A change that joined after this one is still to come, and settles the star.
          if (run.tail !== ended || runs !== current) return false
          current.delete(id)
          return true
        },
      }
    },

    /** A session ended: changes still queued are not sent, and none of them settles a star. */
    endSession() {
      runs = new Map()
    },
  }
}

/** What the service holds once it has accepted a change: an entry it returned goes at the end, as a new one does. */
export function holdAnswer<E>(star: Star<E>, entry: E | null) {
  star.held = entry
  star.heldAt = -1
}

/** `list` with the turn's star's entries replaced by what the service holds for it. */
export function showHeld<E>(list: readonly E[], { isStar, star: { held, heldAt } }: StarTurn<E>): readonly E[] {
  const others = list.filter((entry) => !isStar(entry))
  const shown = list.length - others.length
  // Already shown as the service holds it: the list stays as it is.
  if (held === null ? shown === 0 : shown === 1 && list.includes(held)) return list
  if (held === null) return others
  const at = heldAt < 0 ? others.length : Math.min(heldAt, others.length)
  return [...others.slice(0, at), held, ...others.slice(at)]
}
