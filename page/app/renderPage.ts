import { nameCollator, startBook } from '../book'

/**
 * The page entry: starts loading the book, then renders the root into the page's one element,
 * which holds the loading screen until React replaces it.
 */
export function renderPage() {
  const element = document.getElementById('root')
  if (!element) throw new Error('The page has no element with id "root".')
  // The book's download and the two WebAssembly starts need nothing from React, so they begin
  // while the browser still fetches and compiles the interface's code.
  const bookStart = startBook()
  // The book's names are ranked once its lines are read. Making their collator costs a fresh page
  // some 15 ms, so it is made after the loading screen's first paint, while the book downloads.
  requestAnimationFrame(() => setTimeout(nameCollator))
  void import('./mountPage').then(({ mountPage }) => mountPage(element, bookStart))
}
