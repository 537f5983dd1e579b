export { ApiError, describeAuthError } from './apiError'
export { authStore, useAuthStore } from './authStore'
export type { AuthModalMode, AuthStatus, AuthStore, AuthStoreActions, AuthStoreFields } from './authStore'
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
