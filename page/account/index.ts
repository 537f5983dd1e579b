export { AccountApiClient, type AccountApiCallbacks } from './apiClient'
export { ApiError, describeAuthError } from './apiError'
export { authStore, createAuthStore, guestFields, useAuthStore } from './authStore'
export type { AuthModalMode, AuthStatus, AuthStore, AuthStoreActions, AuthStoreFields, AuthStoreSetup } from './authStore'
export type {
  AuthResponse,
  CustomOpening,
  CustomOpeningDraft,
  CustomOpeningSide,
  Favorite,
  FavoriteTarget,
  FavoriteVariation,
  FavoriteVariationTarget,
  ProfilePatch,
  TokenPair,
  User,
} from './records'
export { UnexpectedReplyError } from './replyShapes'
export {
  createAuthStorage,
  memoryBackend,
  refreshTokenKey,
  userKey,
  type AuthStorage,
  type StorageBackend,
} from './sessionStorage'
export { AccountButton, AccountMenu } from './AccountButton'
export { AuthDialog } from './AuthDialog'
export { FavoriteOpeningButton, FavoriteVariationButton } from './FavoriteButtons'
export { ProfileDialog } from './ProfileDialog'
export { SaveCustomOpeningButton } from './SaveCustomOpeningButton'
