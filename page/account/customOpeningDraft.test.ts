import { describe, expect, it } from 'vitest'
import { startFen } from '../book'
import { customOpeningDraft } from './customOpeningDraft'

const afterE4E5 = {
  currentSANHistory: ['e4', 'e5'],
  currentUCIHistory: ['e2e4', 'e7e5'],
  currentFEN: 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2',
}

describe('customOpeningDraft', () => {
  it.each([
    ['a name of spaces only', { name: '   ', description: 'x', side: 'white' as const }, { message: 'Please give the opening a name.' }],
    [
      'a name and description with surrounding spaces, for both sides',
      { name: '  My e4  ', description: '  sharp ', side: 'both' as const },
      {
        name: 'My e4',
        description: 'sharp',
        side: 'both',
        moveSequenceSan: ['e4', 'e5'],
        moveSequenceUci: ['e2e4', 'e7e5'],
        startingFen: startFen,
        finalFen: afterE4E5.currentFEN,
      },
    ],
    [
      'an empty description',
      { name: 'Open game', description: '', side: 'black' as const },
      { name: 'Open game', description: '', side: 'black', moveSequenceSan: ['e4', 'e5'] },
    ],
  ])('%s', (_, typed, expected) => {
    expect(customOpeningDraft(typed, afterE4E5)).toMatchObject(expected)
  })
})
