import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { bookStore } from '../board'
import type { BookStart } from '../book'
import { App } from './App'
import '../styles.css'

/** Hands the book load under way to the main store and renders the root into `element`. */
export function mountPage(element: HTMLElement, bookStart: BookStart) {
  void bookStore.getState().init(bookStart)
  // The error boundary writes the one console entry of a render error itself.
  createRoot(element, { onCaughtError: () => {} }).render(
    <StrictMode>
      <App />
    </StrictMode>,
  )
}
