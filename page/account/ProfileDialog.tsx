// The signed-in user's profile: picture, name and plan, favourites, custom openings.
import { useState } from 'react'
import { useAuthStore } from './authStore'
import { Backdrop } from './look'
import { ProfileCustomOpenings } from './ProfileCustomOpenings'
import { ProfileFavorites } from './ProfileFavorites'
import { ProfileUser } from './ProfileUser'

export function ProfileDialog() {
  const shown = useAuthStore((state) => state.profileOpen && state.status === 'authenticated' && state.user !== null)
  const closeProfile = useAuthStore((state) => state.closeProfile)
  // The dialog's own state outlives its closing: it is kept here, in the part that stays mounted.
  const [expanded, setExpanded] = useState<ReadonlySet<number>>(new Set())
  const [editing, setEditing] = useState<string | null>(null)
  const [pictureMessage, setPictureMessage] = useState<string | null>(null)

  if (!shown) return null
  return (
    <Backdrop onClose={closeProfile} align="top">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="profile-title"
        className="flex w-full max-w-2xl flex-col gap-6 rounded-xl border border-slate-700 bg-slate-900 p-6 shadow-2xl"
      >
        <div className="flex items-center justify-between">
          <h2 id="profile-title" className="text-xl font-bold text-slate-50">
            Your profile
          </h2>
          <button
            type="button"
            aria-label="Close profile"
            onClick={closeProfile}
            className="flex h-8 w-8 items-center justify-center rounded-full text-slate-400 hover:bg-slate-800 hover:text-slate-100"
          >
            ✕
          </button>
        </div>
        <ProfileUser
          editing={editing}
          onEditingChange={setEditing}
          pictureMessage={pictureMessage}
          onPictureMessageChange={setPictureMessage}
        />
        <ProfileFavorites expanded={expanded} onExpandedChange={setExpanded} />
        <ProfileCustomOpenings />
      </div>
    </Backdrop>
  )
}
