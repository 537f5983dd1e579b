// The stars that keep an opening or a variation line as a favourite; a guest's star opens the sign-in form.
import type { MouseEvent } from 'react'
import { bookStore } from '../board'
import type { OpeningLine } from '../book'
import { authStore, useAuthStore } from './authStore'
import { variationTarget } from './favoriteTargets'
import type { FavoriteTarget } from './records'

const signInHint = 'Sign in to save favourites'

export function FavoriteOpeningButton({ openingId, openingName, eco }: FavoriteTarget) {
  const signedIn = useAuthStore((state) => state.status === 'authenticated')
  const pressed = useAuthStore(
    (state) => state.status === 'authenticated' && state.favorites.some((entry) => entry.openingId === openingId),
  )
  const label = pressed ? 'Remove from favourites' : 'Add to favourites'

  function onClick() {
    const store = authStore.getState()
    if (!signedIn) store.openAuthModal('login')
    else void store.toggleFavorite({ openingId, openingName, eco })
  }

  return (
    <button
      type="button"
      title={signedIn ? label : signInHint}
      aria-label={label}
      aria-pressed={pressed}
      onClick={onClick}
      className={`flex h-7 w-7 shrink-0 items-center justify-center rounded-md border text-base ${
        pressed
          ? 'border-amber-500 bg-amber-500/15 text-amber-400'
          : 'border-slate-700 bg-slate-800 text-slate-500 hover:text-amber-400'
      }`}
    >
      {pressed ? '★' : '☆'}
    </button>
  )
}

export function FavoriteVariationButton({ line }: { line: OpeningLine }) {
  const signedIn = useAuthStore((state) => state.status === 'authenticated')
  const pressed = useAuthStore(
    (state) =>
      state.status === 'authenticated' && state.favoriteVariations.some((entry) => entry.variationId === line.id),
  )

  // The click stays with the star: the row or card around it does not act on it too.
  function onClick(event: MouseEvent) {
    event.stopPropagation()
    const store = authStore.getState()
    if (!signedIn) store.openAuthModal('login')
    else void store.toggleFavoriteVariation(variationTarget(line, bookStore.getState().book))
  }

  return (
    <button
      type="button"
      title={signedIn ? (pressed ? 'Remove from favourites' : 'Favourite this variation') : signInHint}
      aria-label={pressed ? 'Remove variation from favourites' : 'Favourite this variation'}
      aria-pressed={pressed}
      onClick={onClick}
      onKeyDown={(event) => event.stopPropagation()}
      className={`flex h-6 w-6 shrink-0 items-center justify-center text-base ${
        pressed ? 'text-amber-400' : 'text-slate-500 hover:text-amber-400'
      }`}
    >
      {pressed ? '★' : '☆'}
    </button>
  )
}
