import { ModalFrame } from '../ui'
import type { AvailableUpdate, UpdatePhase } from './types'

export interface UpdateDialogProps {
  phase: UpdatePhase
  update: AvailableUpdate | undefined
  progress: number
  error: string | undefined
  onInstall: () => void
  onClose: () => void
  onRetry: () => void
}

const headings: Partial<Record<UpdatePhase, string>> = {
  checking: 'Checking for updates…',
  available: 'Update available',
  downloading: 'Installing update…',
  uptodate: 'You’re up to date',
  error: 'Update check failed',
}

const button = 'rounded px-3 py-1.5 text-sm'
const secondary = `${button} border border-slate-700 text-slate-300 hover:bg-slate-800`
const primary = `${button} bg-emerald-600 font-medium text-white hover:bg-emerald-500`

function ReleaseLine({ update }: { update: AvailableUpdate }) {
  return (
    <>
      <p className="text-slate-300">
        Version <span className="font-semibold text-emerald-300">{update.version}</span> is ready to install
        {update.currentVersion ? <span className="text-slate-500"> (you have {update.currentVersion})</span> : null}.
      </p>
      {update.body ? (
        <div className="mt-3 max-h-40 overflow-y-auto whitespace-pre-wrap rounded border border-slate-700 bg-slate-800/50 p-2.5 text-xs text-slate-300">
          {update.body}
        </div>
      ) : null}
    </>
  )
}

function ProgressBar({ progress }: { progress: number }) {
  return (
    <div className="mt-3">
      <div className="h-2 w-full rounded-full bg-slate-700">
        <div
          className="h-2 rounded-full bg-emerald-500 transition-all"
          style={{ width: `${progress}%` }}
          role="progressbar"
          aria-valuenow={progress}
          aria-valuemin={0}
          aria-valuemax={100}
        />
      </div>
      <p className="mt-1 text-center text-xs text-slate-400">
        {progress}% — the app will restart automatically when finished.
      </p>
    </div>
  )
}

function Body({ phase, update, progress, error }: Pick<UpdateDialogProps, 'phase' | 'update' | 'progress' | 'error'>) {
  switch (phase) {
    case 'checking':
      return <p className="text-slate-400">Contacting the update server…</p>
    case 'uptodate':
      return <p className="text-slate-400">You’re running the latest version of Vevuru Chess.</p>
    case 'error':
      return <p className="break-words text-rose-300">{error || 'Something went wrong while checking for updates.'}</p>
    case 'available':
    case 'downloading':
      return (
        <>
          {update ? <ReleaseLine update={update} /> : null}
          {phase === 'downloading' ? <ProgressBar progress={progress} /> : null}
        </>
      )
    default:
      return null
  }
}

function Buttons({ phase, onInstall, onClose, onRetry }: Pick<UpdateDialogProps, 'phase' | 'onInstall' | 'onClose' | 'onRetry'>) {
  switch (phase) {
    case 'available':
      return (
        <>
          <button type="button" className={secondary} onClick={onClose}>Later</button>
          <button type="button" className={primary} onClick={onInstall}>Download &amp; Install</button>
        </>
      )
    case 'error':
      return (
        <>
          <button type="button" className={secondary} onClick={onClose}>Close</button>
          <button type="button" className={primary} onClick={onRetry}>Retry</button>
        </>
      )
    case 'uptodate':
    case 'checking':
      return (
        <button type="button" className={`${secondary} disabled:opacity-40`} onClick={onClose} disabled={phase === 'checking'}>
          Close
        </button>
      )
    default:
      return null
  }
}

/** The updates dialog; it keeps no state of its own. */
export function UpdateDialog({ phase, update, progress, error, onInstall, onClose, onRetry }: UpdateDialogProps) {
  return (
    <ModalFrame
      look="prompt"
      label={headings[phase]}
      onBackdropClick={phase === 'downloading' ? undefined : onClose}
      panelClassName="max-w-md p-5"
    >
      <h2 className="mb-3 text-base font-bold text-slate-100">{headings[phase]}</h2>
      <div className="text-sm">
        <Body phase={phase} update={update} progress={progress} error={error} />
      </div>
      <div className="mt-5 flex justify-end gap-2 empty:hidden">
        <Buttons phase={phase} onInstall={onInstall} onClose={onClose} onRetry={onRetry} />
      </div>
    </ModalFrame>
  )
}
