// A change sent in one session and held on its way past a sign-out, against our real account
// service: whichever account signs in next, the change never lands on it, is never sent again,
// and the new session shows what the service holds.
import { describe, expect, it, vi } from 'vitest'
import {
  answered,
  frontedServiceForSuite,
  heldBy,
  listsLoaded,
  shownBy,
  signedInVia,
  threePlyLine,
  to,
  type AuthStoreApi,
  type Match,
} from './support/storeOnService'

const live = frontedServiceForSuite()

const ruyLopez = { openingId: 1201, openingName: 'Ruy Lopez', eco: 'C60' }
const berlin = { ...ruyLopez, variationId: 1202, variationName: 'Berlin Defense', eco: 'C65' }

/** What the service holds for the store's user, with the user's display name. */
async function accountOf(store: AuthStoreApi) {
  const me = await fetch(`${live.service.baseUrl}/auth/me`, { headers: { Authorization: `Bearer ${store.getState().accessToken}` } })
  const { user } = (await me.json()) as { user: { displayName: string } }
  return { ...(await heldBy(live.service, store)), displayName: user.displayName }
}

const changes: Array<{
  name: string
  request: Match
  prepare?: (store: AuthStoreApi) => Promise<unknown>
  change: (store: AuthStoreApi) => Promise<unknown>
}> = [
  { name: 'an opening star', request: to('POST', '/favorites'), change: (store) => store.getState().toggleFavorite(ruyLopez) },
  {
    name: 'an opening unstarred',
    request: to('DELETE', `/favorites/${ruyLopez.openingId}`),
    prepare: (store) => store.getState().toggleFavorite(ruyLopez),
    change: (store) => store.getState().toggleFavorite(ruyLopez),
  },
  {
    name: 'a variation star',
    request: to('POST', '/favorite-variations'),
    change: (store) => store.getState().toggleFavoriteVariation(berlin),
  },
  {
    name: 'a custom opening saved',
    request: to('POST', '/custom-openings'),
    change: (store) => store.getState().createCustomOpening(threePlyLine),
  },
  {
    name: 'a custom opening deleted',
    request: (request) => request.method === 'DELETE' && request.path.startsWith('/custom-openings/'),
    prepare: (store) => store.getState().createCustomOpening(threePlyLine),
    change: (store) => store.getState().deleteCustomOpening(store.getState().customOpenings[0]!.id),
  },
  {
    name: 'a new display name',
    request: to('PATCH', '/auth/me'),
    change: (store) => store.getState().updateProfile({ displayName: 'Renamed in flight' }),
  },
]
const nextAccounts = ['a second account', 'the same account again'] as const
const cases = changes.flatMap((change) => nextAccounts.map((next) => ({ ...change, next })))

describe('a change held on its way while the user signs out and in again', () => {
  it.each(cases)('$name, then $next', async ({ request, prepare, change, next }) => {
    const { store, account: first } = await signedInVia(live.front)
    const { store: other, account: second } = await signedInVia(live.front)
    await prepare?.(store)
    const firstBefore = await accountOf(store)
    const secondBefore = await accountOf(other)
    const sent = live.front.seen(request)

    live.front.hold(request)
    const changing = change(store)
    await live.front.waiting(request)
    await store.getState().logout()
    const nextAccount = next === 'a second account' ? second : first
    expect(await store.getState().login(nextAccount.email, nextAccount.password)).toBe(true)
    await listsLoaded(store)
    const signedInAs = store.getState().user
    live.front.hold(() => false)
    live.front.release(request)
    await changing

    // Refused with the ended session's token, and never sent again.
    expect(live.front.seen(request)).toBe(sent + 1)
    const firstAfter = next === 'a second account' ? firstBefore : await accountOf(store)
    expect(firstAfter).toEqual(firstBefore)
    expect(await accountOf(other)).toEqual(secondBefore)
    expect(store.getState().user).toEqual(signedInAs)
    // Nothing of the ended session shows in this one; its custom openings load with the profile.
    const { customOpenings } = await heldBy(live.service, store)
    expect(customOpenings).toEqual(expect.arrayContaining(shownBy(store).customOpenings))
    store.getState().openProfile()
    await vi.waitFor(async () => expect(shownBy(store)).toEqual(await heldBy(live.service, store)), answered)
  })
})
