import type { KeyboardEvent, MouseEvent } from 'react'
import { bookStore } from '../board'
import { authStore, useAuthStore } from './authStore'
import { groupFavoritesByOpening, type FavoriteGroup } from './favoriteGroups'
import { EcoChip, ProfileSection } from './look'

/** Loads a book line onto the main board, without waiting, and leaves the profile. */
function loadLine(id: number) {
  void bookStore.getState().loadOpeningById(id)
  authStore.getState().closeProfile()
}

/** A row body that acts as a button: a click, or Enter or Space while it has the focus. */
function rowButton(title: string, act: () => void) {
  return {
    role: 'button',
    tabIndex: 0,
    title,
    onClick: act,
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key === 'Enter' || event.key === ' ') {
        event.preventDefault()
        act()
      }
    },
  }
}

/** A star inside a row acts on the star only: the row neither loads its line nor closes the profile. */
const onlyHere = (act: () => void) => ({
  onClick: (event: MouseEvent) => {
    event.stopPropagation()
    act()
  },
  onKeyDown: (event: KeyboardEvent) => event.stopPropagation(),
})

export function ProfileFavorites({
  expanded,
  onExpandedChange,
}: {
  expanded: ReadonlySet<number>
  onExpandedChange: (expanded: ReadonlySet<number>) => void
}) {
  const favorites = useAuthStore((state) => state.favorites)
  const favoriteVariations = useAuthStore((state) => state.favoriteVariations)
  const groups = groupFavoritesByOpening(favorites, favoriteVariations)

  function toggleExpanded(openingId: number) {
    const next = new Set(expanded)
    if (!next.delete(openingId)) next.add(openingId)
    onExpandedChange(next)
  }

  return (
    <ProfileSection
      id="profile-favourites"
      heading={`Favourite openings (${groups.length})`}
      emptyText={groups.length === 0 ? 'No favourites yet — tap the ★ on an opening or variation to save it.' : null}
    >
      <p className="text-xs text-slate-400">
        Click a favourite to load it on the board and practise. Expand an opening with “›” to see its saved
        variations.
      </p>
      <ul className="flex flex-col gap-1">
        {groups.map((group) => (
          <FavoriteGroupRow
            key={group.openingId}
            group={group}
            expanded={expanded.has(group.openingId)}
            onToggleExpanded={() => toggleExpanded(group.openingId)}
          />
        ))}
      </ul>
    </ProfileSection>
  )
}

function FavoriteGroupRow({
  group,
  expanded,
  onToggleExpanded,
}: {
  group: FavoriteGroup
  expanded: boolean
  onToggleExpanded: () => void
}) {
  const { openingId, openingName, eco, isOpeningFavorited, variations } = group
  const count = variations.length
  return (
    <li className="rounded-md bg-slate-800/60">
      <div className="flex items-center gap-1 px-2 py-1.5">
        {count > 0 ? (
          <button
            type="button"
            aria-label={expanded ? 'Collapse' : 'Expand'}
            aria-expanded={expanded}
            onClick={onToggleExpanded}
            className={`h-6 w-6 shrink-0 text-slate-400 transition-transform hover:text-slate-100 ${expanded ? 'rotate-90' : ''}`}
          >
            ›
          </button>
        ) : (
          <span className="h-6 w-6 shrink-0" />
        )}
        <div
          {...rowButton(`Practise ${openingName}`, () => loadLine(openingId))}
          className="flex min-w-0 flex-1 cursor-pointer items-center gap-2 rounded px-1 py-0.5 hover:bg-slate-700/60"
        >
          <EcoChip eco={eco} />
          <span className="min-w-0 truncate text-sm text-slate-100">{openingName}</span>
          {count > 0 && (
            <span className="shrink-0 text-xs text-slate-400">
              {count} {count === 1 ? 'variation' : 'variations'}
            </span>
          )}
          <button
            type="button"
            title={isOpeningFavorited ? 'Remove opening favourite' : 'Favourite opening'}
            aria-label={`Toggle ${openingName} favourite`}
            {...onlyHere(() => void authStore.getState().toggleFavorite({ openingId, openingName, eco }))}
            className={`ml-auto shrink-0 px-1 ${isOpeningFavorited ? 'text-amber-400' : 'text-slate-500 hover:text-amber-400'}`}
          >
            {isOpeningFavorited ? '★' : '☆'}
          </button>
        </div>
      </div>
      {expanded && count > 0 && (
        <ul className="flex flex-col gap-0.5 pb-1.5 pl-9 pr-2">
          {variations.map((variation) => (
            <li
              key={variation.variationId}
              {...rowButton(`Practise ${variation.variationName}`, () => loadLine(variation.variationId))}
              className="flex cursor-pointer items-center gap-2 rounded px-1 py-0.5 hover:bg-slate-700/60"
            >
              <EcoChip eco={variation.eco} />
              <span className="min-w-0 truncate text-sm text-slate-200">{variation.variationName}</span>
              <button
                type="button"
                title="Remove variation favourite"
                aria-label={`Remove ${variation.variationName} from favourites`}
                {...onlyHere(
                  () =>
                    void authStore.getState().toggleFavoriteVariation({
                      openingId,
                      openingName,
                      variationId: variation.variationId,
                      variationName: variation.variationName,
                      eco: variation.eco,
                    }),
                )}
                className="ml-auto shrink-0 px-1 text-amber-400"
              >
                ★
              </button>
            </li>
          ))}
        </ul>
      )}
    </li>
  )
}
