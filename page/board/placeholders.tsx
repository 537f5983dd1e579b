// Stand-ins that hold the places of the board, its controls, the move list and the explorer in
// the layout until those components exist. They show nothing but their frames.

export function BoardPanelPlaceholder() {
  return <div className="aspect-square w-full rounded-lg bg-slate-800/60" />
}

export function BoardControlsPlaceholder() {
  return <div className="h-9 w-full rounded-md bg-slate-800/40" />
}

export function MoveListPlaceholder() {
  return <div className="h-24 w-full rounded-lg bg-slate-900 ring-1 ring-slate-800" />
}

export function ExplorerPanelPlaceholder() {
  return (
    <div className="flex h-full flex-col">
      <header className="border-b border-slate-800 p-4">
        <h2 className="text-xl font-bold text-slate-50">Opening Books</h2>
      </header>
    </div>
  )
}
