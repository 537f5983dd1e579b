// Keeps the main board's line as a custom opening in the account.
import { useState } from 'react'
import { bookStore, useBookStore } from '../board'
import { ModalFrame } from '../ui'
import { authStore, useAuthStore } from './authStore'
import { customOpeningDraft } from './customOpeningDraft'
import { textButtonClass } from './look'
import type { CustomOpeningSide } from './records'

const sides: readonly CustomOpeningSide[] = ['white', 'black', 'both']

export function SaveCustomOpeningButton() {
  const hasMoves = useBookStore((state) => state.currentSANHistory.length > 0)
  const [open, setOpen] = useState(false)

  function onClick() {
    const store = authStore.getState()
    if (store.status !== 'authenticated') store.openAuthModal('login')
    else setOpen(true)
  }

  return (
    <>
      <button
        type="button"
        disabled={!hasMoves}
        title={hasMoves ? 'Save the current line as a custom opening' : 'Play some moves first'}
        onClick={onClick}
        className="rounded-md border border-emerald-600/40 bg-emerald-600/15 px-3 py-2 text-sm font-medium text-emerald-300 hover:bg-emerald-600/25 disabled:cursor-not-allowed disabled:opacity-40 disabled:hover:bg-emerald-600/15"
      >
        ＋ Save as custom opening
      </button>
      {/* Mounted only while shown, so that every opening starts from empty values. */}
      {open && <SaveCustomOpeningDialog onClose={() => setOpen(false)} />}
    </>
  )
}

function SaveCustomOpeningDialog({ onClose }: { onClose: () => void }) {
  const plies = useBookStore((state) => state.currentSANHistory.length)
  const busy = useAuthStore((state) => state.authBusy)
  const [name, setName] = useState('')
  const [description, setDescription] = useState('')
  const [side, setSide] = useState<CustomOpeningSide>('white')
  const [message, setMessage] = useState<string | null>(null)

  async function save() {
    const draft = customOpeningDraft({ name, description, side }, bookStore.getState())
    if ('message' in draft) {
      setMessage(draft.message)
      return
    }
    if (await authStore.getState().createCustomOpening(draft)) onClose()
    else setMessage('Could not save — please try again.')
  }

  return (
    <ModalFrame onBackdropClick={onClose} labelledBy="save-custom-title" panelClassName="max-w-md p-5">
      <h2 id="save-custom-title" className="text-lg font-bold text-slate-50">
        Save custom opening
      </h2>
      <p className="mt-1 text-sm text-slate-400">Saving the current {plies}-move line to your account.</p>
      <label htmlFor="custom-name" className="mt-4 block text-sm font-medium text-slate-300">
        Name
      </label>
      <input
        id="custom-name"
        autoFocus
        maxLength={120}
        placeholder="e.g. My London setup"
        value={name}
        onChange={(event) => setName(event.target.value)}
        className="mt-1 w-full rounded-md border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 outline-none focus:border-emerald-500"
      />
      <label htmlFor="custom-description" className="mt-3 block text-sm font-medium text-slate-300">
        Description <span className="text-slate-500">(optional)</span>
      </label>
      <textarea
        id="custom-description"
        rows={2}
        maxLength={2000}
        value={description}
        onChange={(event) => setDescription(event.target.value)}
        className="mt-1 w-full resize-none rounded-md border border-slate-700 bg-slate-950 px-3 py-2 text-sm text-slate-100 outline-none focus:border-emerald-500"
      />
      <p className="mt-3 text-sm font-medium text-slate-300">Focus / side</p>
      <div className="mt-1 flex gap-2" role="group" aria-label="Focus / side">
        {sides.map((option) => (
          <button
            key={option}
            type="button"
            aria-pressed={side === option}
            onClick={() => setSide(option)}
            className={`flex-1 rounded-md px-3 py-1.5 text-sm ${
              side === option ? 'bg-emerald-600 text-white' : 'bg-slate-800 text-slate-300 hover:bg-slate-700'
            }`}
          >
            {option[0]!.toUpperCase() + option.slice(1)}
          </button>
        ))}
      </div>
      {message && <p className="mt-3 text-xs text-rose-400">{message}</p>}
      <div className="mt-5 flex justify-end gap-2">
        <button type="button" onClick={onClose} className={textButtonClass}>
          Cancel
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={() => void save()}
          className="rounded-md bg-emerald-600 px-4 py-1.5 text-sm font-semibold text-white hover:bg-emerald-500 disabled:cursor-not-allowed disabled:opacity-60"
        >
          {busy ? 'Saving…' : 'Save'}
        </button>
      </div>
    </ModalFrame>
  )
}
