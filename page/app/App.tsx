import { AuthDialog, ProfileDialog } from '../account'
import { PracticeDialog } from '../practice'
import { ErrorBoundary } from './ErrorBoundary'
import { MainLayout } from './MainLayout'

export function App() {
  return (
    <ErrorBoundary>
      <MainLayout />
      <AuthDialog />
      <ProfileDialog />
      <PracticeDialog />
    </ErrorBoundary>
  )
}
