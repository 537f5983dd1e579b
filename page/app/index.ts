// The composition root's public module: the page entry, and the error boundary around it.
export { ErrorBoundary } from './ErrorBoundary'
export { renderPage } from './renderPage'
