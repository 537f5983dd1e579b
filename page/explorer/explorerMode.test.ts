import { describe, expect, test } from 'vitest'
import { emptyBookState } from '../book'
import { explorerMode, type ExplorerModeInputs } from './explorerMode'

// A line of the shipped book used below.
const sicilian = 1162

describe('explorerMode', () => {
  const offBook = { ...emptyBookState, isOffBook: true }
  const inputs = (changes: Partial<ExplorerModeInputs>): ExplorerModeInputs => ({
    bookState: emptyBookState,
    searchQuery: '',
    selectedOpeningId: null,
    currentSANHistory: [],
    ...changes,
  })

  test.each([
    ['no moves, no selection, no search', {}, 'browse'],
    ['one move without a selection', { currentSANHistory: ['e4'] }, 'filtered'],
    ['an opening selected, moves or not', { selectedOpeningId: sicilian, currentSANHistory: ['e4'] }, 'study'],
    ['a search typed over a selection', { searchQuery: ' najdorf', selectedOpeningId: sicilian }, 'search'],
    ['a search of blanks only, no selection', { searchQuery: '   ' }, 'browse'],
    ['a search of blanks only with an opening selected', { searchQuery: ' \t ', selectedOpeningId: sicilian }, 'study'],
    ['off book with a search typed', { bookState: offBook, searchQuery: 'sicilian', currentSANHistory: ['h4'] }, 'offBook'],
  ] as const)('%s: %s', (_, changes, mode) => {
    expect(explorerMode(inputs(changes))).toBe(mode)
  })
})
