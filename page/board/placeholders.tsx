// A stand-in that holds the place of the explorer in the layout until it exists. It shows
// nothing but its frame.

export function ExplorerPanelPlaceholder() {
  return (
    <div className="flex h-full flex-col">
      <header className="border-b border-slate-800 p-4">
        <h2 className="text-xl font-bold text-slate-50">Opening Books</h2>
      </header>
    </div>
  )
}
