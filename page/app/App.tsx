import { PracticeDialog } from '../practice'
import { ErrorBoundary } from './ErrorBoundary'
import { MainLayout } from './MainLayout'

export function App() {
  return (
    <ErrorBoundary>
      <MainLayout />
      <PracticeDialog />
    </ErrorBoundary>
  )
}
