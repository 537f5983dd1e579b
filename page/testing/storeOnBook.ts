// A main store on the real book, brought to a position the way a user gets there, for tests and
// benchmarks that read what the store derives.
import { createBookStore } from '../board'
import type { OpeningRepository } from '../book'

export interface StoreSetup {
  /** Selected first; the store then asks for its study variations, which arrive a moment later. */
  readonly openingId?: number | null
  readonly variationId?: number
  /** Played last, as UCI moves through the store's own `playNextBookMove`. */
  readonly uciMoves?: readonly string[]
}

/** A loaded main store after the setup's selection and moves; a refused move throws. */
export async function storeAfter(repository: OpeningRepository, setup: StoreSetup = {}) {
  const store = createBookStore(async () => repository)
  await store.getState().init()
  if (setup.openingId != null) {
    store.getState().selectOpening(setup.openingId)
    await new Promise((resolve) => setTimeout(resolve, 0))
  }
  if (setup.variationId !== undefined) store.getState().selectVariation(setup.variationId)
  for (const move of setup.uciMoves ?? []) {
    if (!store.getState().playNextBookMove(move)) throw new Error(`The store refused the move ${move}.`)
  }
  return store
}
