import { bookStore } from '../board'
import { authStore, useAuthStore } from './authStore'
import { ProfileSection } from './look'
import type { CustomOpening } from './records'

/** The user's custom openings: load one onto the board, or delete it at once. */
export function ProfileCustomOpenings() {
  const customOpenings = useAuthStore((state) => state.customOpenings)
  return (
    <ProfileSection
      id="profile-custom"
      heading={`Custom openings (${customOpenings.length})`}
      emptyText={customOpenings.length === 0 ? 'No custom openings yet.' : null}
    >
      <ul className="flex flex-col gap-1">
        {customOpenings.map((opening) => (
          <CustomOpeningRow key={opening.id} opening={opening} />
        ))}
      </ul>
    </ProfileSection>
  )
}

function CustomOpeningRow({ opening }: { opening: CustomOpening }) {
  const moves = opening.moveSequenceSan.length
  function load() {
    if (bookStore.getState().loadCustomLine(opening.moveSequenceSan)) authStore.getState().closeProfile()
  }
  return (
    <li className="flex items-center gap-2 rounded-md bg-slate-800/60 px-3 py-1.5">
      <div className="min-w-0 flex-1">
        <p className="truncate text-sm text-slate-100">{opening.name}</p>
        <p className="text-xs text-slate-400">
          {opening.side} · {moves} {moves === 1 ? 'move' : 'moves'}
        </p>
      </div>
      <button
        type="button"
        title="Load this opening onto the board"
        onClick={load}
        className="rounded-md bg-emerald-600 px-3 py-1 text-xs font-semibold text-white hover:bg-emerald-500"
      >
        Load
      </button>
      <button
        type="button"
        title="Delete custom opening"
        aria-label={`Delete ${opening.name}`}
        onClick={() => void authStore.getState().deleteCustomOpening(opening.id)}
        className="rounded-md px-2 py-1 text-sm text-slate-400 hover:bg-rose-500/15 hover:text-rose-300"
      >
        🗑
      </button>
    </li>
  )
}
