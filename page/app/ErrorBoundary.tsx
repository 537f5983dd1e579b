import { Component, type ErrorInfo, type ReactNode } from 'react'
import { RenderErrorScreen } from './screens'

interface ErrorBoundaryState {
  // Boxed, so that even a thrown null or undefined counts as caught.
  caught: { error: unknown } | null
}

/** Replaces the whole page by the fallback screen once rendering anything inside it fails. */
export class ErrorBoundary extends Component<{ children: ReactNode }, ErrorBoundaryState> {
  state: ErrorBoundaryState = { caught: null }

  static getDerivedStateFromError(error: unknown): ErrorBoundaryState {
    return { caught: { error } }
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error('Render error caught by ErrorBoundary:', error, info)
  }

  render() {
    const { caught } = this.state
    if (caught === null) return this.props.children
    const { error } = caught
    return <RenderErrorScreen message={error instanceof Error ? error.message : String(error)} />
  }
}
