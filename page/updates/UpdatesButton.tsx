import { useCallback, useEffect, useRef, useState } from 'react'
import { flushSync } from 'react-dom'
import { drawn } from './drawn'
import { type DownloadEvent, nextProgress, noProgress } from './progress'
import { failureText, invokeCommand, ProgressChannel, runningInShell } from './shellCommands'
import type { AvailableUpdate, UpdatePhase } from './types'
import { UpdateDialog } from './UpdateDialog'

const inactiveLook = 'border-slate-700 bg-slate-800/60 text-slate-300 hover:bg-slate-700/60'
const activeLook = 'border-emerald-500 bg-emerald-600/20 text-emerald-200 hover:bg-emerald-600/30'

/** The header's updates button and, while it is open, its dialog. Shown only inside the shell. */
export function UpdatesButton() {
  const [phase, setPhase] = useState<UpdatePhase>('idle')
  const [update, setUpdate] = useState<AvailableUpdate | undefined>(undefined)
  const [dialogOpen, setDialogOpen] = useState(false)
  const [progress, setProgress] = useState(0)
  const [error, setError] = useState<string | undefined>(undefined)
  const updateRef = useRef<AvailableUpdate | undefined>(undefined)
  const checkedAtStart = useRef(false)
  const inShell = runningInShell()

  const storeUpdate = (next: AvailableUpdate | undefined) => {
    updateRef.current = next
    setUpdate(next)
  }

  const runUpdateCheck = useCallback(async (silent: boolean) => {
    setError(undefined)
    if (!silent) {
      setPhase('checking')
      setDialogOpen(true)
    }
    try {
      const found = await invokeCommand<AvailableUpdate | null>('plugin:updater|check', {})
      if (found) {
        storeUpdate(found)
        setPhase('available')
        if (!silent) setDialogOpen(true)
      } else {
        storeUpdate(undefined)
        setPhase('uptodate')
        if (silent) setDialogOpen(false)
      }
    } catch (failure) {
      setError(failureText(failure))
      setPhase('error')
    }
  }, [])

  const installUpdate = useCallback(async () => {
    const offered = updateRef.current
    if (!offered) return
    setPhase('downloading')
    setProgress(0)
    setError(undefined)
    let state = noProgress
    try {
      const channel = new ProgressChannel<DownloadEvent>((event) => {
        state = nextProgress(state, event)
        if (event.event !== 'Finished') {
          setProgress(state.percent)
          return
        }
        // The shell's answer, or the end of the application, waits for the page's word that it
        // has this last event: the word comes once the page has rendered the full bar.
        flushSync(() => setProgress(state.percent))
        return drawn()
      })
      await invokeCommand('plugin:updater|download_and_install', { onEvent: channel.reference, rid: offered.rid })
      await invokeCommand('plugin:process|restart')
    } catch (failure) {
      setError(failureText(failure))
      setPhase('error')
    }
  }, [])

  useEffect(() => {
    if (!inShell || checkedAtStart.current) return
    checkedAtStart.current = true
    void runUpdateCheck(true)
  }, [inShell, runUpdateCheck])

  if (!inShell) return null

  const active = phase === 'available' || phase === 'downloading'
  return (
    <>
      <button
        type="button"
        title={active && update ? `Update available: v${update.version}` : 'Check for updates'}
        className={`relative rounded border px-2.5 py-1.5 text-xs font-medium transition-colors ${active ? activeLook : inactiveLook}`}
        onClick={() => (active ? setDialogOpen(true) : void runUpdateCheck(false))}
      >
        {active ? 'Update' : 'Updates'}
        {active ? (
          <span className="absolute -right-1 -top-1 flex h-2.5 w-2.5" data-testid="update-dot">
            <span className="absolute inline-flex h-full w-full animate-ping rounded-full bg-emerald-400 opacity-75" />
            <span className="relative inline-flex h-2.5 w-2.5 rounded-full bg-emerald-500" />
          </span>
        ) : null}
      </button>
      {dialogOpen ? (
        <UpdateDialog
          phase={phase}
          update={update}
          progress={progress}
          error={error}
          onInstall={() => void installUpdate()}
          onClose={() => setDialogOpen(false)}
          onRetry={() => void runUpdateCheck(false)}
        />
      ) : null}
    </>
  )
}
