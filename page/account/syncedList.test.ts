import { describe, expect, it } from 'vitest'
import { syncedList, withPageEntries } from './syncedList'

interface Entry {
  id: string
  key: number
}
/** The service's entry for `key`, or the page's stand-in ("~<key>") before the service has one. */
const entry = (key: number, id = `s${key}`): Entry => ({ id, key })
const shownIds = (list: readonly Entry[]) => list.map((e) => e.id)

/** A list whose loads the test answers one by one, in any order. */
function harness(start: Entry[] = []) {
  let shown: readonly Entry[] = start
  const pending: Array<{ resolve: (list: Entry[]) => void; reject: (error: Error) => void }> = []
  const loads: Promise<void>[] = []
  const list = syncedList<Entry>(
    (e) => e.key,
    () => new Promise((resolve, reject) => pending.push({ resolve, reject })),
    { shown: () => shown, show: (next) => (shown = next) },
  )
  return {
    list,
    /** Starts a load; loads are numbered from 0 in the order they began. */
    load: () => void loads.push(list.load()),
    /** The service answers load `n` with `reply`, or its answer is lost; resolves once it is handled. */
    async answer(n: number, reply: Entry[] | 'lost') {
      if (reply === 'lost') pending[n]!.reject(new Error('lost'))
      else pending[n]!.resolve(reply)
      await loads[n]
    },
    show: (next: Entry[]) => (shown = next),
    ids: () => shownIds(shown),
  }
}

describe('a list kept on the service', () => {
  it('a reply from before an add keeps the added entry, at the end', async () => {
    const h = harness([entry(1)])
    h.load()
    const end = h.list.change(2)
    h.show([entry(1), entry(2, '~2')])
    end()
    await h.answer(0, [entry(1), entry(3)])
    expect(h.ids()).toEqual(['s1', 's3', '~2'])
  })

  it('a reply from before a removal does not bring the entry back', async () => {
    const h = harness([entry(1), entry(2)])
    h.load()
    h.list.change(1)()
    h.show([entry(2)])
    await h.answer(0, [entry(1), entry(2)])
    expect(h.ids()).toEqual(['s2'])
  })

  it('a change still under way when a load began is the page’s, even once it has ended', async () => {
    const h = harness()
    const end = h.list.change(2)
    h.show([entry(2, '~2')])
    h.load()
    end()
    await h.answer(0, [])
    expect(h.ids()).toEqual(['~2'])
  })

  it('a load that began after the change ended brings the service’s own entry in place of the stand-in', async () => {
    const h = harness()
    h.list.change(2)()
    h.show([entry(2, '~2')])
    h.load()
    await h.answer(0, [entry(2)])
    expect(h.ids()).toEqual(['s2'])
  })

  it('an entry the page decides keeps its place in the reply when the reply holds it by its id', () => {
    const decided = (e: Entry) => e.key === 2
    expect(shownIds(withPageEntries([entry(1), entry(2), entry(3)], [entry(3), entry(2)], decided))).toEqual(['s1', 's2', 's3'])
    expect(shownIds(withPageEntries([entry(1), entry(2), entry(3)], [entry(2, 's2-new')], decided))).toEqual(['s1', 's3', 's2-new'])
  })

  it.each([
    { order: 'the younger first', answers: [1, 0] },
    { order: 'the older first', answers: [0, 1] },
  ])('of two loads under way the younger’s reply stays, $order', async ({ answers }) => {
    const h = harness()
    h.load()
    h.load()
    const replies = [[entry(1, 'old')], [entry(1, 'young')]]
    for (const n of answers) await h.answer(n, replies[n]!)
    expect(h.ids()).toEqual(['young'])
  })

  it('a failed load keeps the list, and a later load still lands', async () => {
    const h = harness([entry(1)])
    h.load()
    h.load()
    await h.answer(0, 'lost')
    expect(h.ids()).toEqual(['s1'])
    await h.answer(1, [entry(1), entry(2)])
    expect(h.ids()).toEqual(['s1', 's2'])
  })

  it('once the session ends, its loads land nowhere and its changes decide nothing', async () => {
    const h = harness([entry(1)])
    const end = h.list.change(1)
    h.load()
    h.list.endSession()
    h.show([])
    end()
    await h.answer(0, [entry(1)])
    expect(h.ids()).toEqual([])

    h.load()
    await h.answer(1, [entry(5)])
    expect(h.ids()).toEqual(['s5'])
  })
})
