// A page whose rendering fails beside a healthy sibling, inside the page's real error boundary,
// mounted the way the page mounts its own root.
import '../../../../page/styles.css'
import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { ErrorBoundary } from '../../../../page/app'

function BrokenDialog(): never {
  throw new Error('The dialog could not be drawn.')
}

createRoot(document.getElementById('root')!, { onCaughtError: () => {} }).render(
  <StrictMode>
    <ErrorBoundary>
      <p>The board</p>
      <BrokenDialog />
    </ErrorBoundary>
  </StrictMode>,
)
