// The account control at the right end of the explorer's header.
import { useEffect, useRef, useState } from 'react'
import { useAuthStore } from './authStore'
import { PlanBadge, UserAvatar } from './look'

/** "Sign in" for a guest (and while the start-up restore runs); the user's menu once signed in. */
export function AccountButton() {
  const signedIn = useAuthStore((state) => state.status === 'authenticated')
  const openAuthModal = useAuthStore((state) => state.openAuthModal)
  if (signedIn) return <AccountMenu />
  return (
    <button
      type="button"
      onClick={() => openAuthModal('login')}
      className="rounded-md border border-slate-700 bg-slate-800 px-3 py-1 text-sm text-slate-200 hover:border-emerald-500 hover:text-emerald-300"
    >
      Sign in
    </button>
  )
}

export function AccountMenu() {
  const user = useAuthStore((state) => state.user)
  const favoriteCount = useAuthStore((state) => state.favorites.length)
  const openProfile = useAuthStore((state) => state.openProfile)
  const logout = useAuthStore((state) => state.logout)
  const [open, setOpen] = useState(false)
  const menu = useRef<HTMLDivElement>(null)

  // A press anywhere outside the menu closes the drop-down; watched only while it is open.
  useEffect(() => {
    if (!open) return
    const onPress = (event: MouseEvent) => {
      if (!menu.current?.contains(event.target as Node)) setOpen(false)
    }
    document.addEventListener('mousedown', onPress)
    return () => document.removeEventListener('mousedown', onPress)
  }, [open])

  if (!user) return null
  const closeThen = (action: () => unknown) => () => {
    setOpen(false)
    void action()
  }
  const itemClass = 'w-full px-3 py-2 text-left text-sm text-slate-200 hover:bg-slate-800'

  return (
    <div ref={menu} className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((wasOpen) => !wasOpen)}
        className="flex items-center gap-2 rounded-md border border-slate-700 bg-slate-800 px-2 py-1 text-sm text-slate-100 hover:border-slate-600"
      >
        <UserAvatar user={user} size="small" />
        <span className="max-w-40 truncate">{user.displayName}</span>
        <PlanBadge user={user} />
      </button>
      {open && (
        <div role="menu" className="absolute top-full right-0 z-40 mt-1 w-48 rounded-md border border-slate-700 bg-slate-900 py-1 shadow-xl">
          <p className="truncate px-3 py-2 text-xs text-slate-400">{user.email}</p>
          <button type="button" role="menuitem" className={itemClass} onClick={closeThen(openProfile)}>
            <span className="text-emerald-400">★ {favoriteCount}</span>
            {favoriteCount === 1 ? ' favourite' : ' favourites'}
          </button>
          <hr className="my-1 border-slate-800" />
          <button type="button" role="menuitem" className={itemClass} onClick={closeThen(openProfile)}>
            View profile
          </button>
          <button type="button" role="menuitem" className={itemClass} onClick={closeThen(logout)}>
            Log out
          </button>
        </div>
      )}
    </div>
  )
}
