// Saving a custom opening whose answer is lost on its way back, against our real account
// service: the page asks the service's list whether the save landed, shows what it holds, and
// never makes a second record of one save.
import { afterEach, describe, expect, it } from 'vitest'
import type { CustomOpeningDraft } from '../../../page/account'
import type { Loss } from './support/accountService'
import { frontedServiceForSuite, heldBy, shownBy, signedInVia, to, type AuthStoreApi } from './support/storeOnService'

const live = frontedServiceForSuite()
afterEach(() => {
  live.front.unreachable = false
  live.front.hold(() => false)
})

const line: CustomOpeningDraft = {
  name: 'My Scotch',
  description: 'The open game',
  side: 'both',
  moveSequenceSan: ['e4', 'e5', 'Nf3', 'Nc6', 'd4'],
  moveSequenceUci: ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'd2d4'],
  startingFen: 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  finalFen: 'r1bqkbnr/pppp1ppp/2n5/4p3/3PP3/5N2/PPP2PPP/RNBQKB1R b KQkq - 0 3',
}
const create = to('POST', '/custom-openings')
const couldNotReach = 'Can’t reach the server right now. You can keep using the trainer as a guest.'

/** The custom openings that the service holds for the store's user. */
async function storedLines(store: AuthStoreApi) {
  const reply = await fetch(`${live.service.baseUrl}/custom-openings`, {
    headers: { Authorization: `Bearer ${store.getState().accessToken}` },
  })
  return ((await reply.json()) as { customOpenings: CustomOpeningDraft[] }).customOpenings
}

/** Shows the service's list in the store, as opening the profile does, and checks it shows what the service holds. */
async function showsWhatServiceHolds(store: AuthStoreApi) {
  await store.getState().loadCustomOpenings()
  expect(shownBy(store)).toEqual(await heldBy(live.service, store))
}

describe('a custom opening whose save lost its answer', () => {
  it.each(['no byte', 'half the body', 'a 500'] as const satisfies readonly Loss[])(
    'after the service stored it (%s): the save completes, with the one record the service holds',
    async (loss) => {
      const { store } = await signedInVia(live.front)
      const creates = live.front.seen(create)
      live.front.lose(create, loss)

      expect(await store.getState().createCustomOpening(line)).toBe(true)
      expect(live.front.seen(create)).toBe(creates + 1)
      expect(await storedLines(store)).toEqual([expect.objectContaining(line)])
      expect(store.getState().customOpenings).toEqual([expect.objectContaining(line)])
      expect(store.getState().authError).toBeNull()
    },
  )

  it('with the service out of reach while the page asks: it says so, and the next save finds the record', async () => {
    const { store } = await signedInVia(live.front)
    const creates = live.front.seen(create)
    // The service has stored the line and answered; the answer and everything after it until
    // the service is back are lost, as when it stops right after its commit.
    live.front.hold(create, 'reply')
    live.front.lose(create, 'no byte')
    const saving = store.getState().createCustomOpening(line)
    await live.front.waiting(create)
    live.front.hold(() => false)
    live.front.unreachable = true
    live.front.release(create)
    expect(await saving).toBe(false)
    expect(store.getState().authError).toBe(couldNotReach)

    live.front.unreachable = false
    expect(await store.getState().createCustomOpening(line)).toBe(true)
    expect(live.front.seen(create)).toBe(creates + 1)
    expect(await storedLines(store)).toEqual([expect.objectContaining(line)])
    await showsWhatServiceHolds(store)
  })

  it('that never reached the service: it says so, and the next save stores the line once', async () => {
    const { store } = await signedInVia(live.front)
    const creates = live.front.seen(create)
    live.front.lose(create, 'never sent on')
    expect(await store.getState().createCustomOpening(line)).toBe(false)
    expect(await storedLines(store)).toEqual([])

    expect(await store.getState().createCustomOpening(line)).toBe(true)
    expect(live.front.seen(create)).toBe(creates + 2)
    expect(await storedLines(store)).toEqual([expect.objectContaining(line)])
    await showsWhatServiceHolds(store)
  })

  it('a line saved again once its lost save was found is a second record, as the user asked', async () => {
    const { store } = await signedInVia(live.front)
    live.front.lose(create, 'no byte')
    expect(await store.getState().createCustomOpening(line)).toBe(true)
    expect(await store.getState().createCustomOpening(line)).toBe(true)
    expect(await storedLines(store)).toEqual([expect.objectContaining(line), expect.objectContaining(line)])
    await showsWhatServiceHolds(store)
  })
})
