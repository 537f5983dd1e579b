import { ApiError } from './apiError'
import type {
  AuthResponse,
  CustomOpening,
  CustomOpeningDraft,
  Favorite,
  FavoriteTarget,
  FavoriteVariation,
  FavoriteVariationTarget,
  ProfilePatch,
  TokenPair,
  User,
} from './records'
import { readReply } from './replyShapes'

/** How the client reaches the tokens that the account store holds. */
export interface AccountApiCallbacks {
  getAccessToken(): string | null | undefined
  getRefreshToken(): string | null | undefined
  /** The new pair after a refresh made to retry a request, and the refresh token it replaces. */
  onTokensRefreshed(pair: TokenPair, replaced: string): void
  /** The service refused the refresh token of such a refresh: the session it belongs to is over there. */
  onRefreshRefused?(refused: string): void
  /**
   * Which session the tokens now belong to: it changes whenever a session begins or ends, never
   * when a session's tokens are renewed. Without it every request is of one session.
   */
  currentSession?(): unknown
}

/** One request of the protocol. */
export interface Operation {
  method?: 'GET' | 'POST' | 'PATCH' | 'DELETE'
  path: string
  body?: object
  bearer?: boolean
}

export function buildRequest(operation: Operation, accessToken: string | null | undefined): RequestInit {
  const headers: Record<string, string> = {}
  if (operation.body !== undefined) headers['Content-Type'] = 'application/json'
  if (operation.bearer && accessToken) headers.Authorization = `Bearer ${accessToken}`
  return {
    method: operation.method ?? 'GET',
    headers,
    ...(operation.body !== undefined && { body: JSON.stringify(operation.body) }),
    credentials: 'omit',
  }
}

/** The reply, or an offline ApiError when no reply came at all. */
export async function sendRequest(baseUrl: string, path: string, request: RequestInit): Promise<Response> {
  try {
    return await fetch(baseUrl + path, request)
  } catch (failure) {
    const message = failure instanceof Error && failure.message ? failure.message : 'Network request failed'
    throw new ApiError(0, 'offline', message, true)
  }
}

/** A success reply's contents: undefined for 204 or an empty body, else the JSON it holds. */
export async function parseResponseBody(response: Response): Promise<unknown> {
  if (response.status === 204) return undefined
  const text = await response.text()
  return text === '' ? undefined : JSON.parse(text)
}

export async function errorFromResponse(response: Response): Promise<ApiError> {
  let code = `http_${response.status}`
  let message = response.statusText || `Request failed with status ${response.status}`
  try {
    const body: unknown = JSON.parse(await response.text())
    if (typeof body === 'object' && body !== null) {
      const fields = body as Record<string, unknown>
      if (typeof fields.code === 'string' && fields.code !== '') code = fields.code
      if (typeof fields.error === 'string' && fields.error !== '') message = fields.error
    }
  } catch {
    // not JSON: the status speaks for itself
  }
  return new ApiError(response.status, code, message)
}

const refreshOperation = (refreshToken: string): Operation => ({
  method: 'POST',
  path: '/auth/refresh',
  body: { refreshToken },
})

/**
 * The page's one way to the account service: builds every request, attaches the access token,
 * renews a refused access token once and turns every failure into an ApiError.
 */
export class AccountApiClient {
  /**
   * The renewal made with each refresh token this client has sent. A rotating token is spent by
   * its first use (a second use would end the session on the service), so renewals that meet on
   * the same token share its one request. A renewal that failed for any reason but the service
   * refusing the token is forgotten: the service may never have seen it, or its answer was lost
   * on the way, and the service answers a lost rotation's repeat with a working pair.
   */
  private readonly renewals = new Map<string, Promise<TokenPair | null>>()

  constructor(
    private readonly baseUrl: string,
    private readonly callbacks: AccountApiCallbacks,
  ) {}

  register(body: { email: string; password: string; displayName: string }): Promise<AuthResponse> {
    return this.call({ method: 'POST', path: '/auth/register', body }).then(readReply.authResponse)
  }

  login(body: { email: string; password: string }): Promise<AuthResponse> {
    return this.call({ method: 'POST', path: '/auth/login', body }).then(readReply.authResponse)
  }

  /** Exchanges the token for a new pair; the caller takes the pair (no onTokensRefreshed). */
  refresh(body: { refreshToken: string }): Promise<TokenPair> {
    const exchange = this.exchange(body.refreshToken)
    this.share(body.refreshToken, exchange)
    return exchange
  }

  async logout(body: { refreshToken: string }): Promise<void> {
    await this.call({ method: 'POST', path: '/auth/logout', body })
  }

  me(): Promise<User> {
    return this.call({ path: '/auth/me', bearer: true }).then(readReply.user)
  }

  updateMe(patch: ProfilePatch): Promise<User> {
    return this.call({ method: 'PATCH', path: '/auth/me', body: patch, bearer: true }).then(readReply.user)
  }

  async forgotPassword(body: { email: string }): Promise<void> {
    await this.call({ method: 'POST', path: '/auth/forgot-password', body })
  }

  async resetPassword(body: { token: string; password: string }): Promise<void> {
    await this.call({ method: 'POST', path: '/auth/reset-password', body })
  }

  getFavorites(): Promise<Favorite[]> {
    return this.call({ path: '/favorites', bearer: true }).then(readReply.favorites)
  }

  addFavorite({ openingId, openingName, eco }: FavoriteTarget): Promise<Favorite> {
    const body = { openingId, openingName, eco }
    return this.call({ method: 'POST', path: '/favorites', body, bearer: true }).then(readReply.favorite)
  }

  async removeFavorite(openingId: number): Promise<void> {
    await this.call({ method: 'DELETE', path: `/favorites/${integerPath(openingId)}`, bearer: true })
  }

  getFavoriteVariations(): Promise<FavoriteVariation[]> {
    return this.call({ path: '/favorite-variations', bearer: true }).then(readReply.favoriteVariations)
  }

  addFavoriteVariation(target: FavoriteVariationTarget): Promise<FavoriteVariation> {
    const { openingId, variationId, openingName, variationName, eco } = target
    const body = { openingId, variationId, openingName, variationName, eco }
    return this.call({ method: 'POST', path: '/favorite-variations', body, bearer: true }).then(
      readReply.favoriteVariation,
    )
  }

  async removeFavoriteVariation(variationId: number): Promise<void> {
    await this.call({ method: 'DELETE', path: `/favorite-variations/${integerPath(variationId)}`, bearer: true })
  }

  getCustomOpenings(): Promise<CustomOpening[]> {
    return this.call({ path: '/custom-openings', bearer: true }).then(readReply.customOpenings)
  }

  createCustomOpening(data: CustomOpeningDraft): Promise<CustomOpening> {
    const { name, description, side, moveSequenceSan, moveSequenceUci, startingFen, finalFen } = data
    const body = { name, description, side, moveSequenceSan, moveSequenceUci, startingFen, finalFen }
    return this.call({ method: 'POST', path: '/custom-openings', body, bearer: true }).then(readReply.customOpening)
  }

  async deleteCustomOpening(id: string): Promise<void> {
    await this.call({ method: 'DELETE', path: `/custom-openings/${encodeURIComponent(id)}`, bearer: true })
  }

  /**
   * One operation, with at most one refresh and one retry. A request belongs to the session that
   * sent it: once that session has ended, it is neither renewed nor sent again, so that no other
   * session's token ever carries it.
   */
  private async call(operation: Operation): Promise<unknown> {
    const session = this.callbacks.currentSession?.()
    const stillOurs = () => this.callbacks.currentSession?.() === session
    const sentWith = this.callbacks.getAccessToken()
    const first = await this.send(operation, sentWith)
    if (first.ok) return parseResponseBody(first)
    if (first.status !== 401 || !operation.bearer || !stillOurs()) throw await errorFromResponse(first)

    // A request that overlapped a renewal already has a newer token to retry with.
    const current = this.callbacks.getAccessToken()
    if (!current || current === sentWith) {
      const refreshToken = this.callbacks.getRefreshToken()
      if (!refreshToken || !(await this.renew(refreshToken)) || !stillOurs()) throw await errorFromResponse(first)
    }
    const second = await this.send(operation, this.callbacks.getAccessToken())
    if (second.ok) return parseResponseBody(second)
    throw await errorFromResponse(second)
  }

  private send(operation: Operation, accessToken: string | null | undefined): Promise<Response> {
    return sendRequest(this.baseUrl, operation.path, buildRequest(operation, accessToken))
  }

  private exchange(refreshToken: string): Promise<TokenPair> {
    return this.call(refreshOperation(refreshToken)).then(readReply.tokenPair)
  }

  /** The renewal made with this refresh token: started now on its first use, shared after. */
  private renew(refreshToken: string): Promise<TokenPair | null> {
    const shared = this.renewals.get(refreshToken)
    if (shared) return shared
    const renewal = this.exchange(refreshToken).then(
      (pair) => {
        this.callbacks.onTokensRefreshed(pair, refreshToken)
        return pair
      },
      (error: unknown) => {
        if (refusesToken(error)) this.callbacks.onRefreshRefused?.(refreshToken)
        throw error
      },
    )
    return this.share(refreshToken, renewal)
  }

  /** Lets renewals that meet on `refreshToken` share this exchange, for as long as `renewals` says. */
  private share(refreshToken: string, exchange: Promise<TokenPair>): Promise<TokenPair | null> {
    const shared: Promise<TokenPair | null> = exchange.catch((error: unknown) => {
      if (!refusesToken(error) && this.renewals.get(refreshToken) === shared) this.renewals.delete(refreshToken)
      return null
    })
    this.renewals.set(refreshToken, shared)
    return shared
  }
}

/** The service's own refusal of a refresh token, as against a failure on the way to or from it. */
function refusesToken(error: unknown): boolean {
  return error instanceof ApiError && (error.status === 401 || error.status === 403)
}

/** Ids of book lines go into paths as decimal integers; anything else would change the path. */
function integerPath(id: number): string {
  if (!Number.isSafeInteger(id)) throw new TypeError(`Not an opening id: ${id}`)
  return String(id)
}
