// The signed-in user's profile: picture, name and plan, favourites, custom openings.
import { useState } from 'react'
import { CloseButton, ModalFrame } from '../ui'
import { useAuthStore } from './authStore'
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
    <ModalFrame
      onBackdropClick={closeProfile}
      placement="top"
      labelledBy="profile-title"
      panelClassName="flex max-w-2xl flex-col gap-6 p-6"
    >
      <div className="flex items-center justify-between">
        <h2 id="profile-title" className="text-xl font-bold text-slate-50">
          Your profile
        </h2>
        <CloseButton look="header" label="Close profile" onClick={closeProfile} />
      </div>
      <ProfileUser
        editing={editing}
        onEditingChange={setEditing}
        pictureMessage={pictureMessage}
        onPictureMessageChange={setPictureMessage}
      />
      <ProfileFavorites expanded={expanded} onExpandedChange={setExpanded} />
      <ProfileCustomOpenings />
    </ModalFrame>
  )
}
