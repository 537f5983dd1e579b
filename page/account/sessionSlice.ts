import type { AuthStoreKit } from './authStoreKit'
import type { DialogAction } from './dialogSlice'
import type { AuthResponse, ProfilePatch, User } from './records'
import { readResetToken } from './resetToken'
import { initialSyncedListFields } from './syncedListsSlice'

export type AuthStatus = 'anonymous' | 'authenticated'

export interface SessionFields {
  status: AuthStatus
  /** During the start-up restore it may hold the stored record while `status` is "anonymous". */
  user: User | null
  /** Held in memory only. */
  accessToken: string | null
  refreshToken: string | null
}

export interface SessionActions {
  initAuth(): Promise<void>
  register(email: string, password: string, displayName: string): Promise<boolean>
  login(email: string, password: string): Promise<boolean>
  logout(): Promise<void>
  forgotPassword(email: string): Promise<boolean>
  resetPassword(token: string, password: string): Promise<boolean>
  updateProfile(patch: ProfilePatch): Promise<boolean>
}

export const initialSessionFields: SessionFields = {
  status: 'anonymous',
  user: null,
  accessToken: null,
  refreshToken: null,
}

/** What the session needs of the rest of the store. */
export interface SessionNeeds {
  readonly dialogAction: DialogAction
  /** Ends the synced lists' changes under way, as a session ends. */
  readonly endListChanges: () => void
  /** The page address's query string, where a password-reset link leaves its token. */
  readonly launchQuery: () => string
}

/** The signed-in user and the tokens: the start-up restore, signing in and out, the password and the profile. */
export function sessionSlice({ get, set, client, storage, signedIn }: AuthStoreKit, needs: SessionNeeds) {
  const { dialogAction } = needs

  /**
   * Counts the sessions that the user began or ended (a sign-in, a sign-out). The start-up
   * restore remembers the count it began with and stands down once it has changed, so that
   * neither its late success nor its late failure touches a session the user made meanwhile.
   */
  let userSessionChanges = 0
  let restoring: Promise<void> | null = null

  async function signIn(user: User, accessToken: string, refreshToken: string) {
    set({ status: 'authenticated', user, accessToken, refreshToken, authError: null })
    await storage.writeRefreshToken(refreshToken)
    await storage.writeUser(user)
  }

  async function signOutLocal() {
    await storage.clearSession()
    needs.endListChanges()
    set({ ...initialSessionFields, ...initialSyncedListFields })
  }

  async function signInWith(reply: Promise<AuthResponse>) {
    const { user, accessToken, refreshToken } = await reply
    userSessionChanges++
    await signIn(user, accessToken, refreshToken)
    set({ authModalMode: null })
    void get().loadFavorites()
    void get().loadFavoriteVariations()
  }

  async function restore() {
    const resetToken = readResetToken(needs.launchQuery())
    if (resetToken) set({ pendingResetToken: resetToken, authModalMode: 'reset' })

    const began = userSessionChanges
    const current = () => userSessionChanges === began
    const storedUser = await storage.readUser()
    if (storedUser && current()) set({ user: storedUser })
    const storedToken = await storage.readRefreshToken()
    if (!current()) return
    if (!storedToken) {
      set({ status: 'anonymous', refreshToken: null })
      return
    }
    try {
      const pair = await client.refresh({ refreshToken: storedToken })
      if (!current()) return
      set({ accessToken: pair.accessToken, refreshToken: pair.refreshToken })
      await storage.writeRefreshToken(pair.refreshToken)
      const user = await client.me()
      if (!current()) return
      const { accessToken, refreshToken } = get()
      await signIn(user, accessToken ?? pair.accessToken, refreshToken ?? pair.refreshToken)
    } catch {
      if (current()) await signOutLocal()
      return
    }
    if (!current()) return
    try {
      const favorites = await client.getFavorites()
      if (current()) set({ favorites })
    } catch {
      // the restore goes on without them
    }
    if (current()) void get().loadFavoriteVariations()
  }

  const slice: SessionFields & SessionActions = {
    ...initialSessionFields,

    // Once per page: a second restore would spend the stored refresh token again, and the
    // service ends a session whose refresh token comes back (strict mode runs effects twice).
    initAuth: () => (restoring ??= restore()),

    register: (email, password, displayName) =>
      dialogAction(() => signInWith(client.register({ email, password, displayName }))),
    login: (email, password) => dialogAction(() => signInWith(client.login({ email, password }))),

    async logout() {
      const { refreshToken } = get()
      if (refreshToken) await client.logout({ refreshToken }).catch(() => {})
      userSessionChanges++
      await signOutLocal()
      set({ authModalMode: null, authError: null })
    },

    forgotPassword: (email) => dialogAction(() => client.forgotPassword({ email })),
    resetPassword: (token, password) =>
      dialogAction(async () => {
        await client.resetPassword({ token, password })
        set({ pendingResetToken: null })
      }),

    async updateProfile(patch) {
      if (!signedIn()) return false
      return dialogAction(async () => {
        const user = await client.updateMe(patch)
        set({ user })
        await storage.writeUser(user)
      })
    },
  }
  return slice
}
