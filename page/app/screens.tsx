import type { ReactNode } from 'react'

/** Shown while the opening book loads. */
export function LoadingScreen() {
  return (
    <div role="status" className="flex h-screen flex-col items-center justify-center gap-3 bg-slate-950">
      <div className="h-8 w-8 animate-spin rounded-full border-2 border-slate-700 border-t-emerald-400" />
      <p className="text-sm text-slate-400">Loading opening database…</p>
    </div>
  )
}

/** A full-window rose card: the shape of every screen that replaces the page after a failure. */
function FailureCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <div className="flex h-screen items-center justify-center bg-slate-950 p-8">
      <div role="alert" className="w-full max-w-md rounded-xl border border-rose-500/40 bg-rose-500/10 p-6">
        <h1 className="text-lg font-semibold text-rose-200">{title}</h1>
        {children}
      </div>
    </div>
  )
}

export function BookErrorScreen({ message }: { message: string | null }) {
  return (
    <FailureCard title="Couldn’t load the opening database">
      <p className="mt-2 text-sm text-rose-200/90">{message ?? 'An unknown error occurred.'}</p>
    </FailureCard>
  )
}

export function RenderErrorScreen({ message }: { message: string }) {
  return (
    <FailureCard title="Something went wrong">
      <p className="mt-2 text-sm text-rose-100/90">
        The interface hit an unexpected error. Your game so far is safe — reload to continue.
      </p>
      <pre className="mt-4 max-h-32 overflow-auto rounded-md bg-slate-950/90 p-3 text-xs whitespace-pre-wrap text-rose-200/80">
        {message}
      </pre>
      <button
        type="button"
        onClick={() => window.location.reload()}
        className="mt-4 rounded-md bg-emerald-600 px-4 py-2 text-sm font-medium text-white hover:bg-emerald-500"
      >
        Reload
      </button>
    </FailureCard>
  )
}
