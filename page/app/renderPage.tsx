import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { bookStore } from '../board'
import { App } from './App'

/**
 * The page entry: starts loading the book, then renders the root into the page's one element,
 * which holds the loading screen until React replaces it.
 */
export function renderPage() {
  const element = document.getElementById('root')
  if (!element) throw new Error('The page has no element with id "root".')
  // The book's download and the two WebAssembly starts need nothing from React, so they begin
  // before it renders rather than from an effect after its first commit.
  void bookStore.getState().init()
  // The error boundary writes the one console entry of a render error itself.
  createRoot(element, { onCaughtError: () => {} }).render(
    <StrictMode>
      <App />
    </StrictMode>,
  )
}
