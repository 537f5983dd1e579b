import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { App } from './App'

/** The page entry: renders the root into the page's one element. */
export function renderPage() {
  const element = document.getElementById('root')
  if (!element) throw new Error('The page has no element with id "root".')
  // The error boundary writes the one console entry of a render error itself.
  createRoot(element, { onCaughtError: () => {} }).render(
    <StrictMode>
      <App />
    </StrictMode>,
  )
}
