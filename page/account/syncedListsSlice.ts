import type { AuthStoreKit } from './authStoreKit'
import type { DialogAction } from './dialogSlice'
import type {
  CustomOpening,
  CustomOpeningDraft,
  Favorite,
  FavoriteTarget,
  FavoriteVariation,
  FavoriteVariationTarget,
} from './records'
import { optimisticFavorite, optimisticFavoriteVariation } from './optimisticEntries'
import { holdAnswer, showHeld, starRuns } from './starRuns'

export interface SyncedListFields {
  favorites: readonly Favorite[]
  favoriteVariations: readonly FavoriteVariation[]
  customOpenings: readonly CustomOpening[]
}

export interface SyncedListActions {
  loadFavorites(): Promise<void>
  loadFavoriteVariations(): Promise<void>
  loadCustomOpenings(): Promise<void>
  toggleFavorite(target: FavoriteTarget): Promise<void>
  toggleFavoriteVariation(target: FavoriteVariationTarget): Promise<void>
  createCustomOpening(data: CustomOpeningDraft): Promise<boolean>
  deleteCustomOpening(id: string): Promise<void>
}

export const initialSyncedListFields: SyncedListFields = {
  favorites: [],
  favoriteVariations: [],
  customOpenings: [],
}

/** What the lists need of the rest of the store. */
export interface SyncedListNeeds {
  readonly dialogAction: DialogAction
}

const without = <E>(list: readonly E[], isStar: (entry: E) => boolean) => list.filter((entry) => !isStar(entry))

/**
 * The three lists kept on the account service: loaded while signed in, favourite changes shown at
 * once and settled by the service's answers, custom openings saved and deleted.
 */
export function syncedListsSlice({ get, set, client, signedIn }: AuthStoreKit, { dialogAction }: SyncedListNeeds) {
  const openingStars = starRuns<Favorite>((entry) => entry.openingId)
  const variationStars = starRuns<FavoriteVariation>((entry) => entry.variationId)
  const userId = () => get().user?.id ?? ''

  /** Which load brought a list, by the order the loads began in. */
  const loadedBy = new WeakMap<object, number>()
  let loadsBegun = 0

  /**
   * Replaces a list with the service's, while signed in; a failure keeps the old list. The
   * reply lands only over the list the load began with, or over one an older load brought: a
   * change the user made meanwhile is newer than the reply, and so is a younger load's reply.
   */
  async function loadList<K extends keyof SyncedListFields>(key: K, load: () => Promise<SyncedListFields[K]>) {
    if (!signedIn()) return
    const began = get()[key]
    const order = ++loadsBegun
    try {
      const list = await load()
      const shown = get()[key]
      const landsOver = shown === began || (loadedBy.get(shown) ?? Infinity) < order
      if (!landsOver) return
      loadedBy.set(list, order)
      set({ [key]: list } as Pick<SyncedListFields, K>)
    } catch {
      // a background load keeps what the page shows
    }
  }

  const slice: SyncedListFields & SyncedListActions = {
    ...initialSyncedListFields,

    loadFavorites: () => loadList('favorites', () => client.getFavorites()),
    loadFavoriteVariations: () => loadList('favoriteVariations', () => client.getFavoriteVariations()),
    loadCustomOpenings: () => loadList('customOpenings', () => client.getCustomOpenings()),

    async toggleFavorite(target) {
      if (!signedIn()) return
      const { openingId } = target
      const { favorites } = get()
      const turn = openingStars.join(openingId, favorites)
      const adding = !favorites.some(turn.isStar)
      set({ favorites: adding ? [...favorites, optimisticFavorite(target, userId())] : without(favorites, turn.isStar) })
      await turn.send(() => (adding ? client.addFavorite(target) : client.removeFavorite(openingId).then(() => null)))
      if (turn.done()) set({ favorites: showHeld(get().favorites, turn) })
    },

    async toggleFavoriteVariation(target) {
      if (!signedIn()) return
      const { openingId, variationId } = target
      const { favorites, favoriteVariations } = get()
      const variation = variationStars.join(variationId, favoriteVariations)
      if (favoriteVariations.some(variation.isStar)) {
        set({ favoriteVariations: without(favoriteVariations, variation.isStar) })
        await variation.send(() => client.removeFavoriteVariation(variationId).then(() => null))
        if (variation.done()) set({ favoriteVariations: showHeld(get().favoriteVariations, variation) })
        return
      }
      // The service stars the opening with its variation when it holds no such favourite, so
      // the add is a change of the opening's star as well and waits for that star's changes.
      const opening = openingStars.join(openingId, favorites)
      const openingStandIn = optimisticFavorite(target, userId())
      set({
        favoriteVariations: [...favoriteVariations, optimisticFavoriteVariation(target, userId())],
        ...(!favorites.some(opening.isStar) && { favorites: [...favorites, openingStandIn] }),
      })
      const added = await variation.send(() => client.addFavoriteVariation(target), opening)
      // The service's own entry for the opening comes with a reload; until then the stand-in.
      const openingStarredNow = added && opening.star.held === null
      if (openingStarredNow) holdAnswer(opening.star, openingStandIn)
      if (variation.done()) set({ favoriteVariations: showHeld(get().favoriteVariations, variation) })
      if (!opening.done()) return
      if (openingStarredNow) await get().loadFavorites()
      else set({ favorites: showHeld(get().favorites, opening) })
    },

    async createCustomOpening(data) {
      if (!signedIn()) return false
      return dialogAction(async () => {
        const created = await client.createCustomOpening(data)
        set({ customOpenings: [...get().customOpenings, created] })
      })
    },

    async deleteCustomOpening(id) {
      if (!signedIn()) return
      const before = get().customOpenings
      set({ customOpenings: before.filter((entry) => entry.id !== id) })
      await client.deleteCustomOpening(id).catch(() => set({ customOpenings: before }))
    },
  }

  /** A session ended: the favourite changes still queued are dropped. */
  function endSession() {
    openingStars.endSession()
    variationStars.endSession()
  }
  return { slice, endSession }
}
