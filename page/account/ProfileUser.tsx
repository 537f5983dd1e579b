import { useEffect, useRef } from 'react'
import { authStore, useAuthStore } from './authStore'
import { makeAvatarDataUrl } from './avatar'
import { PlanBadge, textButtonClass, UserAvatar } from './look'

const unreadablePicture = 'Could not read that image. Try a PNG or JPEG.'

/** The picture, the name with its editor, the plan and e-mail state, and the picture buttons. */
export function ProfileUser({
  editing,
  onEditingChange,
  pictureMessage,
  onPictureMessageChange,
}: {
  /** The edited name while the name is being edited, else null. */
  editing: string | null
  onEditingChange: (edited: string | null) => void
  pictureMessage: string | null
  onPictureMessageChange: (message: string | null) => void
}) {
  const user = useAuthStore((state) => state.user)!
  const busy = useAuthStore((state) => state.authBusy)
  const chooser = useRef<HTMLInputElement>(null)

  // Leaving the file chooser without a file only clears the message.
  useEffect(() => {
    const input = chooser.current
    const clear = () => onPictureMessageChange(null)
    input?.addEventListener('cancel', clear)
    return () => input?.removeEventListener('cancel', clear)
  }, [onPictureMessageChange])

  async function saveName(edited: string) {
    const name = edited.trim()
    if (name && name !== user.displayName) await authStore.getState().updateProfile({ displayName: name })
    onEditingChange(null)
  }

  async function takePicture(file: File | undefined) {
    onPictureMessageChange(null)
    if (!file) return
    const avatarUrl = await makeAvatarDataUrl(file)
    if (avatarUrl === null) onPictureMessageChange(unreadablePicture)
    else await authStore.getState().updateProfile({ avatarUrl })
  }

  return (
    <section className="flex items-start gap-4">
      <UserAvatar user={user} size="large" />
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        {editing === null ? (
          <div className="flex items-center gap-2">
            <span className="truncate text-lg font-semibold text-slate-50">{user.displayName}</span>
            <button
              type="button"
              title="Edit name"
              onClick={() => onEditingChange(user.displayName)}
              className="text-slate-400 hover:text-emerald-300"
            >
              ✎
            </button>
            <PlanBadge user={user} />
          </div>
        ) : (
          <div className="flex items-center gap-2">
            <input
              aria-label="Display name"
              maxLength={60}
              value={editing}
              onChange={(event) => onEditingChange(event.target.value)}
              className="min-w-0 flex-1 rounded-md border border-slate-700 bg-slate-950 px-2 py-1 text-sm text-slate-100 outline-none focus:border-emerald-500"
            />
            <button type="button" disabled={busy} onClick={() => void saveName(editing)} className={textButtonClass}>
              Save
            </button>
            <button type="button" onClick={() => onEditingChange(null)} className={textButtonClass}>
              Cancel
            </button>
          </div>
        )}
        <p className="truncate text-sm text-slate-300">{user.email}</p>
        <p className="text-xs text-slate-400">
          Plan: {user.subscriptionStatus || 'free'} · {user.emailVerified ? 'email verified' : 'email unverified'}
        </p>
        <div className="mt-2 flex gap-2">
          <button type="button" disabled={busy} onClick={() => chooser.current?.click()} className={textButtonClass}>
            Upload avatar
          </button>
          {user.avatarUrl && (
            <button
              type="button"
              disabled={busy}
              onClick={() => void authStore.getState().updateProfile({ avatarUrl: null })}
              className={textButtonClass}
            >
              Remove
            </button>
          )}
          <input
            ref={chooser}
            type="file"
            accept="image/png,image/jpeg,image/webp"
            aria-label="Avatar picture"
            className="hidden"
            onChange={(event) => {
              const file = event.target.files?.[0]
              // Cleared so that choosing the same file again is a new choice.
              event.target.value = ''
              void takePicture(file)
            }}
          />
        </div>
        {pictureMessage && <p className="text-xs text-rose-400">{pictureMessage}</p>}
      </div>
    </section>
  )
}
