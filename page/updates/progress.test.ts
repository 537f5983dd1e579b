import { describe, expect, it } from 'vitest'
import { type DownloadEvent, nextProgress, noProgress } from './progress'

function percentsOf(events: DownloadEvent[]): number[] {
  const seen: number[] = []
  let progress = noProgress
  for (const event of events) {
    progress = nextProgress(progress, event)
    seen.push(progress.percent)
  }
  return seen
}

const piece = (chunkLength: number): DownloadEvent => ({ event: 'Progress', data: { chunkLength } })

describe('download progress', () => {
  it.each([
    {
      name: '2,000,000 bytes stated, six pieces of 300,000 and one of 200,000',
      events: [{ event: 'Started', data: { contentLength: 2_000_000 } }, ...Array(6).fill(piece(300_000)), piece(200_000), { event: 'Finished' }],
      percents: [0, 15, 30, 45, 60, 75, 90, 100, 100],
    },
    {
      name: '1,000,000 stated and 1,200,000 sent',
      events: [{ event: 'Started', data: { contentLength: 1_000_000 } }, ...Array(4).fill(piece(300_000)), { event: 'Finished' }],
      percents: [0, 30, 60, 90, 100, 100],
    },
    {
      name: 'no size stated',
      events: [{ event: 'Started', data: { contentLength: null } }, piece(500), piece(500), { event: 'Finished' }],
      percents: [0, 0, 0, 100],
    },
    {
      name: 'no data on Started',
      events: [{ event: 'Started' }, piece(10), { event: 'Finished' }],
      percents: [0, 0, 100],
    },
    {
      name: 'halves round up',
      events: [{ event: 'Started', data: { contentLength: 200 } }, piece(1), piece(2)],
      percents: [0, 1, 2],
    },
    { name: 'a zero-length download', events: [{ event: 'Finished' }], percents: [100] },
  ] as { name: string; events: DownloadEvent[]; percents: number[] }[])('$name', ({ events, percents }) => {
    expect(percentsOf(events)).toEqual(percents)
  })
})
