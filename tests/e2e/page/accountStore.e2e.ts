// The account store against our real account service. A recording pass-through in front of it
// holds chosen requests back (to fix the order in which replies land) or cuts the connection
// (an unreachable service); the session lives in the page's memory backend.
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import {
  guestFields,
  refreshTokenKey,
  userKey,
  type FavoriteVariationTarget,
} from '../../../page/account'
import { startAccountService, type AccountService, type SeenRequest } from './support/accountService'
import {
  answered,
  frontOf,
  heldBy,
  ids,
  newSession,
  shownBy,
  signedInVia,
  storeVia,
  threePlyLine,
  to,
  type AuthStoreApi,
  type Front,
  type Session,
} from './support/storeOnService'

let service: AccountService
beforeAll(async () => {
  service = await startAccountService()
})
afterAll(() => service.stop())

let front: Front
beforeAll(async () => {
  front = await frontOf(service)
})
afterAll(() => front.server.close())
afterEach(() => {
  front.unreachable = false
  front.hold(() => false)
  vi.useRealTimers()
})

const storeOn = (session: Session, query = '', via: Front = front) => storeVia(via, session, query)
/** A store signed in as a new user, once the lists that a sign-in loads have landed. */
const signedIn = (session = newSession(), via: Front = front) => signedInVia(via, session)

const italian = { openingId: 101, openingName: 'Italian Game', eco: 'C50' }
const giuoco: FavoriteVariationTarget = { ...italian, variationId: 102, variationName: 'Giuoco Piano', eco: 'C53' }

describe('the start-up restore', () => {
  it('opens the reset form at once from the launch address and still signs the stored session in behind it', async () => {
    const { session } = await signedIn()
    const store = storeOn(session, '?reset_token=reset-me')

    const restoring = store.getState().initAuth()
    expect(store.getState()).toMatchObject({ authModalMode: 'reset', pendingResetToken: 'reset-me', status: 'anonymous' })
    const stored = session.refresh.get(refreshTokenKey)
    await restoring

    expect(store.getState()).toMatchObject({ status: 'authenticated', authModalMode: 'reset', pendingResetToken: 'reset-me' })
    // The stored token was spent on the refresh and its successor kept.
    expect(session.refresh.get(refreshTokenKey)).not.toBe(stored)
    expect(store.getState().refreshToken).toBe(session.refresh.get(refreshTokenKey))
  })

  it.each([
    {
      name: 'a stored user without a refresh token stays anonymous, without a request',
      prepare: async (s: Session) => {
        await s.storage.writeUser({ id: 'u', email: 'a@vevuru.test', displayName: 'A', avatarUrl: null, emailVerified: true })
      },
      unreachable: false,
      user: expect.objectContaining({ id: 'u' }),
      kept: { [userKey]: true, [refreshTokenKey]: false },
    },
    {
      name: 'a refresh token the service refuses removes the stored session',
      prepare: async (s: Session) => {
        await s.storage.writeUser({ id: 'u', email: 'a@vevuru.test', displayName: 'A', avatarUrl: null, emailVerified: true })
        await s.storage.writeRefreshToken('not-a-token-of-this-service')
      },
      unreachable: false,
      user: null,
      kept: { [userKey]: false, [refreshTokenKey]: false },
    },
    {
      name: 'an unreachable service removes the stored session: the trainer goes on as a guest',
      prepare: async (s: Session) => {
        await s.storage.writeRefreshToken('a-token')
      },
      unreachable: true,
      user: null,
      kept: { [userKey]: false, [refreshTokenKey]: false },
    },
  ])('$name', async ({ prepare, unreachable, user, kept }) => {
    const session = newSession()
    await prepare(session)
    const store = storeOn(session)
    const before = front.server.seen.length
    front.unreachable = unreachable

    await store.getState().initAuth()

    expect(store.getState()).toMatchObject({ status: 'anonymous', user, accessToken: null, refreshToken: null, favorites: [] })
    expect({ [userKey]: session.user.has(userKey), [refreshTokenKey]: session.refresh.has(refreshTokenKey) }).toEqual(kept)
    if (!kept[refreshTokenKey] && !unreachable && user) expect(front.server.seen.length).toBe(before)
  })

  it('restores the favourites and the favourite variations', async () => {
    const { store, session } = await signedIn()
    await store.getState().toggleFavoriteVariation(giuoco)
    const restored = storeOn(session)

    await restored.getState().initAuth()
    await vi.waitFor(() => expect(restored.getState().favoriteVariations).toHaveLength(1), answered)

    expect(restored.getState().favorites.map((entry) => entry.openingId)).toEqual([italian.openingId])
    expect(restored.getState().customOpenings).toEqual([])
  })
})

describe('a sign-in while the restore is still running', () => {
  it.each([{ outcome: 'late success' }, { outcome: 'late failure' }])('is kept over the restore’s $outcome', async ({ outcome }) => {
    const session = outcome === 'late success' ? (await signedIn()).session : newSession()
    if (outcome === 'late failure') await session.storage.writeRefreshToken('not-a-token-of-this-service')
    const store = storeOn(session)
    const { account } = await signedIn()

    const refresh = to('POST', '/auth/refresh')
    front.hold(refresh)
    const restoring = store.getState().initAuth()
    await front.waiting(refresh)
    expect(await store.getState().login(account.email, account.password)).toBe(true)
    const signedInAs = store.getState()
    front.release(refresh)
    await restoring

    expect(store.getState()).toMatchObject({
      status: 'authenticated',
      user: expect.objectContaining({ email: account.email }),
      accessToken: signedInAs.accessToken,
      refreshToken: signedInAs.refreshToken,
    })
    expect(session.refresh.get(refreshTokenKey)).toBe(signedInAs.refreshToken)
    expect(JSON.parse(session.user.get(userKey)!)).toMatchObject({ email: account.email })
  })
})

describe('favourites', () => {
  it('a starred variation of an opening that is no favourite shows both stars at once, then the service’s entries', async () => {
    const { store } = await signedIn()
    const userId = store.getState().user!.id
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date('2026-12-16T10:20:30.456Z'))

    const starring = store.getState().toggleFavoriteVariation(giuoco)
    const optimistic = { userId, openingId: 101, createdAt: '2026-12-16T10:20:30.456Z' }
    expect(store.getState().favorites).toEqual([
      { id: 'optimistic-101', ...optimistic, openingName: 'Italian Game', eco: 'C53' },
    ])
    expect(store.getState().favoriteVariations).toEqual([
      { id: 'optimistic-var-102', ...optimistic, variationId: 102, openingName: 'Italian Game', variationName: 'Giuoco Piano', eco: 'C53' },
    ])
    await starring

    expect(ids(store.getState().favorites)).not.toContain('optimistic-101')
    expect(store.getState().favorites.map((entry) => entry.openingId)).toEqual([101])
    expect(ids(store.getState().favoriteVariations)).not.toContain('optimistic-var-102')
  })

  it('a starred variation the service refuses puts both stars out again', async () => {
    const { store } = await signedIn()
    front.unreachable = true
    const starring = store.getState().toggleFavoriteVariation(giuoco)
    expect(store.getState().favorites).toHaveLength(1)
    await starring
    expect(store.getState()).toMatchObject({ favorites: [], favoriteVariations: [] })
  })

  it('unstarring an opening keeps its starred variations, on the service too', async () => {
    const { store } = await signedIn()
    await store.getState().toggleFavoriteVariation(giuoco)
    await store.getState().toggleFavorite(italian)
    expect(store.getState().favorites).toEqual([])
    await store.getState().loadFavorites()
    await store.getState().loadFavoriteVariations()
    expect(store.getState().favorites).toEqual([])
    expect(store.getState().favoriteVariations.map((entry) => entry.variationId)).toEqual([102])
  })

  it('two adds in flight: each success replaces only its own entry, which moves to the end', async () => {
    const { store } = await signedIn()
    await store.getState().toggleFavorite({ openingId: 1, openingName: 'A', eco: 'A00' })
    const first = store.getState().favorites[0]!.id
    const add = (openingId: number) => to('POST', '/favorites', { openingId })
    const order = () => store.getState().favorites.map((entry) => (entry.id.startsWith('optimistic-') ? `(${entry.openingId})` : entry.openingId))

    front.hold(to('POST', '/favorites'))
    const adds = [2, 3].map((openingId) => store.getState().toggleFavorite({ openingId, openingName: 'B', eco: 'B00' }))
    await front.waiting(to('POST', '/favorites'), 2)
    expect(ids(store.getState().favorites)).toEqual([first, 'optimistic-2', 'optimistic-3'])
    expect(order()).toEqual([1, '(2)', '(3)'])

    front.release(add(3))
    await vi.waitFor(() => expect(order()).toEqual([1, '(2)', 3]), answered)
    front.release(add(2))
    await Promise.all(adds)
    expect(order()).toEqual([1, 3, 2])
  })

  /**
   * Stars Italian Game and clicks its star again while the service's answer to the add is held
   * back; `answer` lets it go on and resolves once both clicks are done.
   */
  async function clickTwiceWhileAdding(store: AuthStoreApi) {
    const add = to('POST', '/favorites')
    front.hold(add, 'reply')
    const adding = store.getState().toggleFavorite(italian)
    await front.waiting(add)
    const removing = store.getState().toggleFavorite(italian)
    return {
      answer() {
        front.release(add)
        return Promise.all([adding, removing])
      },
    }
  }
  const italianRemoval = to('DELETE', `/favorites/${italian.openingId}`)

  it('a second click on a just-added star asks for the removal once the add is answered: none is left', async () => {
    const { store } = await signedIn()
    const removals = front.seen(italianRemoval)
    const clicks = await clickTwiceWhileAdding(store)
    expect(store.getState().favorites).toEqual([])
    expect(front.seen(italianRemoval)).toBe(removals)

    await clicks.answer()
    expect(front.seen(italianRemoval)).toBe(removals + 1)
    expect(store.getState().favorites).toEqual([])
    await store.getState().loadFavorites()
    expect(store.getState().favorites).toEqual([])
  })

  it('a refused removal puts the favourite back where it stood', async () => {
    const { store } = await signedIn()
    for (const openingId of [1, 2, 3]) await store.getState().toggleFavorite({ openingId, openingName: 'A', eco: 'A00' })
    const before = store.getState().favorites
    front.unreachable = true
    const removing = store.getState().toggleFavorite({ openingId: 2, openingName: 'A', eco: 'A00' })
    expect(store.getState().favorites).toEqual([before[0], before[2]])
    await removing
    expect(store.getState().favorites).toEqual(before)
  })

  it('a change still queued behind another when the user signs out is never sent', async () => {
    const { store } = await signedIn()
    const removals = front.seen(italianRemoval)
    const clicks = await clickTwiceWhileAdding(store)
    await store.getState().logout()
    await clicks.answer()
    expect(front.seen(italianRemoval)).toBe(removals)
    expect(store.getState()).toMatchObject({ status: 'anonymous', favorites: [] })
  })
})

const line = threePlyLine

describe('a list load that began before a change', () => {
  it.each([
    {
      name: 'a custom opening deleted while the profile’s load is under way stays deleted',
      list: 'customOpenings' as const,
      path: '/custom-openings',
      prepare: async (store: AuthStoreApi) => {
        await store.getState().createCustomOpening(line)
      },
      change: (store: AuthStoreApi) => store.getState().deleteCustomOpening(store.getState().customOpenings[0]!.id),
      after: 0,
    },
    {
      name: 'a star added while the favourites’ load is under way stays on',
      list: 'favorites' as const,
      path: '/favorites',
      prepare: async () => {},
      change: (store: AuthStoreApi) => store.getState().toggleFavorite(italian),
      after: 1,
    },
  ])('$name', async ({ list, path, prepare, change, after }) => {
    const { store } = await signedIn()
    await prepare(store)
    const load = to('GET', path)
    front.hold(load, 'reply')
    const loading = store.getState()[list === 'customOpenings' ? 'loadCustomOpenings' : 'loadFavorites']()
    await front.waiting(load)
    await change(store)
    front.release(load)
    await loading
    expect(store.getState()[list]).toHaveLength(after)
  })

  it('of two loads under way, the one that began later is kept whichever lands first', async () => {
    const { store } = await signedIn()
    const load = to('GET', '/favorites')
    front.hold(load, 'reply')
    const older = store.getState().loadFavorites()
    await front.waiting(load)
    front.hold(() => false)
    await store.getState().toggleFavorite(italian)
    const younger = store.getState().loadFavorites()
    await younger
    front.release(load)
    await older
    expect(store.getState().favorites.map((entry) => entry.openingId)).toEqual([italian.openingId])
  })
})

describe('dialog actions', () => {
  it.each([
    {
      name: 'a refused sign-in says the service’s sentence',
      signedIn: false, unreachable: false,
      act: (store: AuthStoreApi) => store.getState().login('nobody@vevuru.test', 'not the password'),
      error: expect.stringMatching(/\S/),
    },
    {
      name: 'an unreachable service says so and offers the guest mode',
      signedIn: false, unreachable: true,
      act: (store: AuthStoreApi) => store.getState().login('nobody@vevuru.test', 'not the password'),
      error: 'Can’t reach the server right now. You can keep using the trainer as a guest.',
    },
    {
      name: 'a custom opening the service refuses leaves the list as it was',
      signedIn: true, unreachable: false,
      act: (store: AuthStoreApi) => store.getState().createCustomOpening({ ...line, name: 'x'.repeat(121) }),
      error: 'The name must be 1 to 120 characters long.',
    },
  ])('$name', async ({ signedIn: withSession, unreachable, act, error }) => {
    const store = withSession ? (await signedIn()).store : storeOn(newSession())
    const before = store.getState()
    front.unreachable = unreachable
    const acting = act(store)
    expect(store.getState()).toMatchObject({ authBusy: true, authError: null })
    expect(await acting).toBe(false)
    expect(store.getState()).toMatchObject({
      authBusy: false,
      authError: error,
      status: before.status,
      customOpenings: before.customOpenings,
    })
  })

  it('a saved custom opening is appended once the service has it', async () => {
    const { store } = await signedIn()
    expect(await store.getState().createCustomOpening(line)).toBe(true)
    expect(store.getState().customOpenings).toEqual([expect.objectContaining({ ...line, id: expect.any(String) })])
  })

  it('a profile change while signed out completes with false without a request', async () => {
    const store = storeOn(newSession())
    const requests = front.server.seen.length
    expect(await store.getState().updateProfile({ displayName: 'Someone' })).toBe(false)
    expect(front.server.seen.length).toBe(requests)
  })

  it('a profile change keeps the returned user, in the store and in storage', async () => {
    const { store, session } = await signedIn()
    expect(await store.getState().updateProfile({ displayName: 'Renamed' })).toBe(true)
    expect(store.getState().user).toMatchObject({ displayName: 'Renamed' })
    expect(JSON.parse(session.user.get(userKey)!)).toMatchObject({ displayName: 'Renamed' })
  })

  it('signing out with an unreachable service still signs out here and removes the stored session', async () => {
    const { store, session } = await signedIn()
    await store.getState().toggleFavorite(italian)
    store.getState().openAuthModal('login')
    front.unreachable = true
    await store.getState().logout()
    expect(store.getState()).toMatchObject({
      status: 'anonymous', user: null, accessToken: null, refreshToken: null,
      favorites: [], favoriteVariations: [], customOpenings: [], authModalMode: null, authError: null,
    })
    expect([...session.refresh.keys(), ...session.user.keys()]).toEqual([])
  })

  it('a password reset clears the pending token and does not sign in', async () => {
    const { account } = await signedIn()
    const store = storeOn(newSession(), '?reset_token=unused')
    await store.getState().initAuth()
    expect(await store.getState().forgotPassword(account.email)).toBe(true)
    const link = (await service.mailedTo(account.email)).at(-1)!
    const token = new URL(link.split(' ')[1]!).searchParams.get('reset_token')!
    expect(await store.getState().resetPassword(token, 'a new test password')).toBe(true)
    expect(store.getState()).toMatchObject({ pendingResetToken: null, status: 'anonymous' })
    expect(await store.getState().login(account.email, 'a new test password')).toBe(true)
  })
})

describe('a star clicked while the restore’s favourites are on their way', () => {
  const sicilian = { openingId: 201, openingName: 'Sicilian Defense', eco: 'B20' }
  const list = to('GET', '/favorites')

  it.each([
    { name: 'an opening star', star: 'opening', answered: 'the restore’s list' },
    { name: 'a variation star, the restore’s list answered before the page’s reload', star: 'variation', answered: 'the restore’s list' },
    { name: 'a variation star, the page’s reload answered before the restore’s list', star: 'variation', answered: 'the reload' },
  ] as const)('$name stays as the service holds it', async ({ star, answered: first }) => {
    const { store: earlier, session } = await signedIn()
    await earlier.getState().toggleFavorite(sicilian)
    const store = storeOn(session)
    // Both lists leave the service before the star does, and reach the page after it.
    front.hold(list, 'reply')
    const restoring = store.getState().initAuth()
    await front.waiting(list)
    const restoreList = front.server.seen.filter(list).at(-1)!
    const clicking =
      star === 'opening' ? store.getState().toggleFavorite(italian) : store.getState().toggleFavoriteVariation(giuoco)
    if (star === 'opening') {
      await clicking
      front.release(list)
      await restoring
    } else {
      // Starring the variation starred its opening: the page reloads the favourites for its entry.
      await front.waiting(list, 2)
      const reload = front.server.seen.filter(list).at(-1)!
      const lands = [
        { request: restoreList, landed: restoring },
        { request: reload, landed: clicking },
      ]
      if (first === 'the reload') lands.reverse()
      for (const { request, landed } of lands) {
        front.release((held) => held === request)
        await landed
      }
    }

    await vi.waitFor(async () => expect(shownBy(store)).toEqual(await heldBy(service, store)), answered)
    expect(store.getState().favorites.map((entry) => entry.openingId)).toEqual([sicilian.openingId, italian.openingId])
  })
})

describe('a change whose answer was lost on its way back', () => {
  it.each([
    {
      name: 'a lone star add',
      prepare: async () => {},
      change: to('POST', '/favorites'),
      act: (store: AuthStoreApi) => store.getState().toggleFavorite(italian),
    },
    {
      name: 'a star removal',
      prepare: (store: AuthStoreApi) => store.getState().toggleFavorite(italian),
      change: to('DELETE', `/favorites/${italian.openingId}`),
      act: (store: AuthStoreApi) => store.getState().toggleFavorite(italian),
    },
    {
      name: 'a variation star, which stars its opening on the service too',
      prepare: async () => {},
      change: to('POST', '/favorite-variations'),
      act: (store: AuthStoreApi) => store.getState().toggleFavoriteVariation(giuoco),
    },
    {
      name: 'a custom opening deleted',
      prepare: (store: AuthStoreApi) => store.getState().createCustomOpening(line),
      change: (request: SeenRequest) => request.method === 'DELETE' && request.path.startsWith('/custom-openings/'),
      act: (store: AuthStoreApi) => store.getState().deleteCustomOpening(store.getState().customOpenings[0]!.id),
    },
    {
      name: 'a custom opening saved, which the service’s list shows stored',
      prepare: async () => {},
      change: to('POST', '/custom-openings'),
      act: async (store: AuthStoreApi) => {
        expect(await store.getState().createCustomOpening(line)).toBe(true)
      },
    },
  ])('$name: once every answer is in, the page shows what the service holds', async ({ prepare, change, act }) => {
    const { store } = await signedIn()
    await prepare(store)
    const before = shownBy(store)
    front.lose(change, 'no byte')
    await act(store)
    expect(front.seen(change)).toBeGreaterThan(0)
    const held = await heldBy(service, store)
    expect(held).not.toEqual(before)
    expect(shownBy(store)).toEqual(held)
  })
})

/** Has the store hold an access token that the service refuses, as it refuses one whose lifetime has run out. */
const refuseAccessToken = (store: AuthStoreApi) => store.setState({ accessToken: 'not-a-token-of-this-service' })

/** Stars an opening for the account on the service in a session of its own, which the store does not see. */
async function starElsewhere(target: AccountService, account: { email: string; password: string }, opening: typeof italian) {
  const json = { 'Content-Type': 'application/json' }
  const signIn = await fetch(`${target.baseUrl}/auth/login`, { method: 'POST', headers: json, body: JSON.stringify(account) })
  const { accessToken } = (await signIn.json()) as { accessToken: string }
  const starred = await fetch(`${target.baseUrl}/favorites`, {
    method: 'POST',
    headers: { ...json, Authorization: `Bearer ${accessToken}` },
    body: JSON.stringify(opening),
  })
  expect(starred.ok).toBe(true)
}

describe('renewing the session once a refresh failed', () => {
  const refresh = to('POST', '/auth/refresh')
  // A lost rotation may come back within the grace (the service's own 30 seconds), or not at all.
  const services: Record<'graceful' | 'strict', { service: AccountService; front: Front }> = {} as never
  beforeAll(async () => {
    for (const [name, refreshGraceSeconds] of [['graceful', undefined], ['strict', 0]] as const) {
      const its = await startAccountService({ refreshGraceSeconds })
      services[name] = { service: its, front: await frontOf(its) }
    }
  })
  afterAll(async () => {
    for (const entry of Object.values(services)) {
      await entry.front.server.close()
      await entry.service.stop()
    }
  })
  /** The refresh tokens sent to the service since `from` requests had reached it. */
  const refreshesSince = (its: Front, from: number) =>
    its.server.seen.slice(from).filter(refresh).map((request) => JSON.parse(request.body).refreshToken as string)

  it.each(['no byte', 'half the body', 'never sent on', 'a 500'] as const)(
    'the refresh’s answer lost (%s): the next refused access token sends the refresh again, and the lists load',
    async (loss) => {
      const { service: target, front: its } = services.graceful
      const { store, session, account } = await signedIn(newSession(), its)
      await starElsewhere(target, account, italian)
      refuseAccessToken(store)
      const held = store.getState().refreshToken!
      const from = its.server.seen.length
      its.lose(refresh, loss)

      await store.getState().loadFavorites()
      expect(refreshesSince(its, from)).toEqual([held])
      expect(store.getState()).toMatchObject({ status: 'authenticated', refreshToken: held, favorites: [] })

      // The profile's three loads meet the refused access token together and share one refresh.
      store.getState().openProfile()
      await vi.waitFor(() => expect(store.getState().favorites.map((entry) => entry.openingId)).toEqual([italian.openingId]), answered)
      expect(refreshesSince(its, from)).toEqual([held, held])
      expect(store.getState().status).toBe('authenticated')
      expect(store.getState().refreshToken).not.toBe(held)
      expect(session.refresh.get(refreshTokenKey)).toBe(store.getState().refreshToken)
    },
  )

  it.each([
    {
      name: 'the session ended on the service',
      grace: 'graceful' as const,
      end: async (target: AccountService, store: AuthStoreApi) => {
        const reply = await fetch(`${target.baseUrl}/auth/logout`, {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify({ refreshToken: store.getState().refreshToken }),
        })
        expect(reply.ok).toBe(true)
      },
      refreshes: 1,
    },
    {
      name: 'a lost rotation’s token back after the grace',
      grace: 'strict' as const,
      end: async (_: AccountService, store: AuthStoreApi, its: Front) => {
        its.lose(refresh, 'no byte')
        await store.getState().loadFavorites()
      },
      refreshes: 2,
    },
  ])('a refresh token the service refuses signs the page out: $name', async ({ grace, end, refreshes }) => {
    const { service: target, front: its } = services[grace]
    const { store, session } = await signedIn(newSession(), its)
    await store.getState().toggleFavorite(italian)
    refuseAccessToken(store)
    const held = store.getState().refreshToken!
    const from = its.server.seen.length
    await end(target, store, its)

    await store.getState().loadFavorites()
    await vi.waitFor(() => expect(store.getState()).toMatchObject(guestFields), answered)
    expect([...session.refresh.keys(), ...session.user.keys()]).toEqual([])
    expect(refreshesSince(its, from)).toEqual(Array(refreshes).fill(held))
  })
})
