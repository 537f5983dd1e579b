import type { AuthStoreKit, RenewalEvents } from './authStoreKit'
import type { DialogChanges } from './dialogSlice'
import type { AuthResponse, ProfilePatch, User } from './records'
import { readResetToken } from './resetToken'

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
  readonly dialogs: DialogChanges
  /** Empties the synced lists and ends their changes under way, as a session ends. */
  readonly endListSession: () => void
  /** Begins or ends a session: what the one before sent lands nowhere. */
  readonly nextSession: () => number
  /** The page address's query string, where a password-reset link leaves its token. */
  readonly launchQuery: () => string
}

/** The signed-in user and the tokens: the start-up restore, signing in and out, the password and the profile. */
export function sessionSlice(
  { get, set, client, storage, signedIn, session }: AuthStoreKit<SessionFields>,
  { dialogs, endListSession, nextSession, launchQuery }: SessionNeeds,
) {
  const { dialogAction } = dialogs
  let restoring: Promise<void> | null = null

  async function signIn(user: User, accessToken: string, refreshToken: string) {
    set({ status: 'authenticated', user, accessToken, refreshToken })
    dialogs.clearAuthError()
    await storage.writeRefreshToken(refreshToken)
    await storage.writeUser(user)
  }

  async function signOutLocal() {
    nextSession()
    await storage.clearSession()
    endListSession()
    set(initialSessionFields)
  }

  async function signInWith(reply: Promise<AuthResponse>) {
    const { user, accessToken, refreshToken } = await reply
    nextSession()
    await signIn(user, accessToken, refreshToken)
    dialogs.closeAuthModal()
    void get().loadFavorites()
    void get().loadFavoriteVariations()
  }

  async function restore() {
    const resetToken = readResetToken(launchQuery())
    if (resetToken) dialogs.openResetForm(resetToken)

    // The restore stands down once a session is begun or ended beside it, so that neither its
    // late success nor its late failure touches a session made or ended meanwhile.
    const began = session()
    const current = () => session() === began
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
    await get().loadFavorites()
    if (current()) void get().loadFavoriteVariations()
  }

  const renewals: RenewalEvents = {
    onTokensRefreshed(pair, replaced) {
      // A renewal that lands after its session ended must not bring it back, nor replace a newer one.
      if (get().refreshToken !== replaced) return
      set({ accessToken: pair.accessToken, refreshToken: pair.refreshToken })
      void storage.writeRefreshToken(pair.refreshToken)
    },
    onRefreshRefused(refused) {
      // The service has ended the session; an older session's token changes nothing.
      if (!signedIn() || get().refreshToken !== refused) return
      void signOutLocal()
    },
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
      // The session ends as its sign-out begins: nothing it sent is renewed or sent again meanwhile.
      nextSession()
      if (refreshToken) await client.logout({ refreshToken }).catch(() => {})
      await signOutLocal()
      dialogs.closeAuthModal()
      dialogs.clearAuthError()
    },

    forgotPassword: (email) => dialogAction(() => client.forgotPassword({ email })),
    resetPassword: (token, password) =>
      dialogAction(async () => {
        await client.resetPassword({ token, password })
        dialogs.forgetResetToken()
      }),

    async updateProfile(patch) {
      if (!signedIn()) return false
      const began = session()
      return dialogAction(async () => {
        const user = await client.updateMe(patch)
        // The user of a session that ended meanwhile is no longer the one shown.
        if (session() !== began) return
        set({ user })
        await storage.writeUser(user)
      })
    },
  }
  return { slice, renewals }
}
