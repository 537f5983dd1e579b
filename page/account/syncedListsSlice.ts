import type { AuthStoreKit } from './authStoreKit'
import { customOpeningSaves } from './customOpeningSaves'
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
import { syncedList, type EntryKey } from './syncedList'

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
 * once and settled by the service's answers, custom openings saved and deleted. After a change
 * that failed, its list is loaded again: an answer lost on its way back leaves the page unsure
 * whether the service made the change, and the service's list settles it.
 */
export function syncedListsSlice(
  { get, set, client, signedIn, session }: AuthStoreKit<SyncedListFields>,
  { dialogAction }: SyncedListNeeds,
) {
  /** A list of the store, kept as the service holds it. */
  const listOf = <K extends keyof SyncedListFields>(
    key: K,
    keyOf: (entry: SyncedListFields[K][number]) => EntryKey,
    fetch: () => Promise<SyncedListFields[K]>,
  ) =>
    syncedList(keyOf, fetch, {
      shown: () => get()[key],
      show: (list) => set({ [key]: list } as Pick<SyncedListFields, K>),
    })
  const lists = {
    favorites: listOf('favorites', (entry) => entry.openingId, () => client.getFavorites()),
    favoriteVariations: listOf('favoriteVariations', (entry) => entry.variationId, () => client.getFavoriteVariations()),
    customOpenings: listOf('customOpenings', (entry) => entry.id, () => client.getCustomOpenings()),
  }
  const openingStars = starRuns<Favorite>((entry) => entry.openingId, lists.favorites.change)
  const variationStars = starRuns<FavoriteVariation>((entry) => entry.variationId, lists.favoriteVariations.change)
  const saves = customOpeningSaves(client)
  const userId = () => get().user?.id ?? ''

  /** Replaces a list with the service's while signed in, keeping the entries the page's changes decide. */
  const load = async (list: { load(): Promise<void> }) => {
    if (signedIn()) await list.load()
  }

  const slice: SyncedListFields & SyncedListActions = {
    ...initialSyncedListFields,

    loadFavorites: () => load(lists.favorites),
    loadFavoriteVariations: () => load(lists.favoriteVariations),
    loadCustomOpenings: () => load(lists.customOpenings),

    async toggleFavorite(target) {
      if (!signedIn()) return
      const { openingId } = target
      const { favorites } = get()
      const turn = openingStars.join(openingId, favorites)
      const adding = !favorites.some(turn.isStar)
      set({ favorites: adding ? [...favorites, optimisticFavorite(target, userId())] : without(favorites, turn.isStar) })
      const outcome = await turn.send(() =>
        adding ? client.addFavorite(target) : client.removeFavorite(openingId).then(() => null),
      )
      if (turn.done()) set({ favorites: showHeld(get().favorites, turn) })
      if (outcome === 'failed') await get().loadFavorites()
    },

    async toggleFavoriteVariation(target) {
      if (!signedIn()) return
      const { openingId, variationId } = target
      const { favorites, favoriteVariations } = get()
      const variation = variationStars.join(variationId, favoriteVariations)
      if (favoriteVariations.some(variation.isStar)) {
        set({ favoriteVariations: without(favoriteVariations, variation.isStar) })
        const outcome = await variation.send(() => client.removeFavoriteVariation(variationId).then(() => null))
        if (variation.done()) set({ favoriteVariations: showHeld(get().favoriteVariations, variation) })
        if (outcome === 'failed') await get().loadFavoriteVariations()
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
      const outcome = await variation.send(() => client.addFavoriteVariation(target), opening)
      // Whether the service may have starred the opening: it held none (an add whose answer was
      // lost may have starred it too).
      const openingMayBeNew = outcome !== 'unsent' && opening.star.held === null
      // The service's own entry for the opening comes with a reload; until then the stand-in.
      if (outcome === 'accepted' && openingMayBeNew) holdAnswer(opening.star, openingStandIn)
      if (variation.done()) set({ favoriteVariations: showHeld(get().favoriteVariations, variation) })
      if (opening.done()) set({ favorites: showHeld(get().favorites, opening) })
      await Promise.all([
        outcome === 'failed' && get().loadFavoriteVariations(),
        openingMayBeNew && get().loadFavorites(),
      ])
    },

    async createCustomOpening(data) {
      if (!signedIn()) return false
      const began = session()
      const saved = await dialogAction(async () => {
        const created = await saves.save(data)
        // Stored for a session that has ended: not this one's to show.
        if (session() !== began) return
        lists.customOpenings.change(created.id)()
        set({ customOpenings: [...get().customOpenings, created] })
      })
      if (!saved) await get().loadCustomOpenings()
      return saved
    },

    async deleteCustomOpening(id) {
      if (!signedIn()) return
      const began = session()
      const before = get().customOpenings
      const ended = lists.customOpenings.change(id)
      set({ customOpenings: before.filter((entry) => entry.id !== id) })
      const deleted = await client.deleteCustomOpening(id).then(
        () => true,
        () => false,
      )
      ended()
      // The list of a session that ended meanwhile is no longer the one shown.
      if (deleted || session() !== began) return
      set({ customOpenings: before })
      await get().loadCustomOpenings()
    },
  }

  /** A session ended: the changes still queued are dropped, no load under way lands, and the lists empty. */
  function endSession() {
    openingStars.endSession()
    variationStars.endSession()
    saves.endSession()
    for (const list of Object.values(lists)) list.endSession()
    set(initialSyncedListFields)
  }
  return { slice, endSession }
}
