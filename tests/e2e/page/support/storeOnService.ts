import { afterAll, beforeAll, expect, vi } from 'vitest'
import {
  createAuthStorage,
  createAuthStore,
  guestFields,
  memoryBackend,
  type CustomOpeningDraft,
} from '../../../../page/account'
import {
  passTo,
  startAccountService,
  startTestServer,
  type AccountService,
  type Loss,
  type SeenRequest,
  type TestServer,
} from './accountService'

export type Match = (request: SeenRequest) => boolean

/** Requests by method and path, and optionally by a key of their JSON body. */
export const to =
  (method: string, path: string, body?: Record<string, unknown>): Match =>
  (request) =>
    request.method === method &&
    request.path === path &&
    Object.entries(body ?? {}).every(([key, value]) => JSON.parse(request.body)[key] === value)

/**
 * A way to the service that can hold chosen requests back until released, lose the answer to
 * one, or act as an unreachable service. A request is held before it reaches the service, or, to
 * give a reply that predates what follows, once the service has answered it.
 */
export async function frontOf(target: AccountService) {
  let holding: Match = () => false
  let holdingAt: 'request' | 'reply' = 'request'
  const held: Array<{ request: SeenRequest; go: () => void }> = []
  const losses: Array<{ match: Match; loss: Loss }> = []
  const front = {
    unreachable: false,
    server: undefined as unknown as TestServer,
    /** Holds every request that matches from now on (and no others). */
    hold(match: Match, at: 'request' | 'reply' = 'request') {
      holding = match
      holdingAt = at
    },
    /** Lets the oldest held request that matches go on. */
    release(match: Match) {
      const at = held.findIndex((entry) => match(entry.request))
      if (at >= 0) held.splice(at, 1)[0]!.go()
    },
    /** Resolves once n held requests match. */
    async waiting(match: Match, n = 1) {
      while (held.filter((entry) => match(entry.request)).length < n) await new Promise((resolve) => setTimeout(resolve, 10))
    },
    /** Loses the answer to the next request that matches, as `loss` says. */
    lose(match: Match, loss: Loss) {
      losses.push({ match, loss })
    },
    seen: (match: Match) => front.server.seen.filter(match).length,
  }
  const holdAt = (at: 'request' | 'reply') => async (request: SeenRequest) => {
    if (holdingAt === at && holding(request)) await new Promise<void>((go) => held.push({ request, go }))
  }
  const loss = (request: SeenRequest) => {
    const at = losses.findIndex((entry) => entry.match(request))
    return at < 0 ? undefined : losses.splice(at, 1)[0]!.loss
  }
  const pass = passTo(target.baseUrl, { beforeRequest: holdAt('request'), beforeReply: holdAt('reply'), loss })
  front.server = await startTestServer((request, response, cut) =>
    front.unreachable ? cut() : pass(request, response, cut),
  )
  return front
}
export type Front = Awaited<ReturnType<typeof frontOf>>

/**
 * For the suite that calls this: our account service and a front of it, both stopped after the
 * suite. The returned object holds them while the suite's tests run.
 */
export function frontedServiceForSuite(): { service: AccountService; front: Front } {
  const live = {} as { service: AccountService; front: Front }
  beforeAll(async () => {
    live.service = await startAccountService()
    live.front = await frontOf(live.service)
  })
  afterAll(async () => {
    await live.front?.server.close()
    await live.service?.stop()
  })
  return live
}

/** A custom opening of three plies: 1. e4 e5 2. Nf3. */
export const threePlyLine: CustomOpeningDraft = {
  name: 'My Italian',
  description: '',
  side: 'white',
  moveSequenceSan: ['e4', 'e5', 'Nf3'],
  moveSequenceUci: ['e2e4', 'e7e5', 'g1f3'],
  startingFen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  finalFen: 'rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2',
}

/** A session storage of the page's memory backends, with the maps they keep the two keys in. */
export function newSession() {
  const refresh = new Map<string, string>()
  const user = new Map<string, string>()
  return { refresh, user, storage: createAuthStorage({ refreshToken: memoryBackend(refresh), user: memoryBackend(user) }) }
}
export type Session = ReturnType<typeof newSession>
export type AuthStoreApi = ReturnType<typeof createAuthStore>

/** An account store that reaches the service through `via`. */
export const storeVia = (via: Front, session: Session, query = '') =>
  createAuthStore({ baseUrl: via.server.baseUrl, storage: session.storage, launchQuery: () => query })

let emails = 0
export const newAccount = () => ({
  email: `store${++emails}@vevuru.test`,
  password: 'a test password',
  displayName: `Player ${emails}`,
})

// The real service answers these waits; on a busy machine that can take longer than waitFor's
// default second.
export const answered = { timeout: 10_000 }

/** Resolves once the lists that a sign-in loads have landed in the store. */
export async function listsLoaded(store: AuthStoreApi) {
  // A loaded list is a new list, even when empty.
  await vi.waitFor(() => {
    const { favorites, favoriteVariations } = store.getState()
    expect(favorites !== guestFields.favorites && favoriteVariations !== guestFields.favoriteVariations).toBe(true)
  }, answered)
}

/** A store signed in through `via` as a new user, once the lists that a sign-in loads have landed. */
export async function signedInVia(via: Front, session = newSession()) {
  const store = storeVia(via, session)
  const account = newAccount()
  expect(await store.getState().register(account.email, account.password, account.displayName)).toBe(true)
  await listsLoaded(store)
  return { store, session, account }
}

/** The ids of a list's entries, in its order. */
export const ids = (list: readonly { id: string }[]) => list.map((entry) => entry.id)

/** The three lists as the service holds them for the store's user, by their entries' ids. */
export async function heldBy(target: AccountService, store: AuthStoreApi) {
  const list = async (path: string, key: string) => {
    const reply = await fetch(`${target.baseUrl}${path}`, { headers: { Authorization: `Bearer ${store.getState().accessToken}` } })
    expect(reply.status).toBe(200)
    return ids(((await reply.json()) as Record<string, { id: string }[]>)[key]!)
  }
  return {
    favorites: await list('/favorites', 'favorites'),
    favoriteVariations: await list('/favorite-variations', 'favoriteVariations'),
    customOpenings: await list('/custom-openings', 'customOpenings'),
  }
}

/** The three lists as the store shows them, by their entries' ids. */
export const shownBy = (store: AuthStoreApi) => {
  const { favorites, favoriteVariations, customOpenings } = store.getState()
  return { favorites: ids(favorites), favoriteVariations: ids(favoriteVariations), customOpenings: ids(customOpenings) }
}
