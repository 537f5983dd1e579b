import { describe, expect, it } from 'vitest'
import { nameCollator, rankNames } from './collation'

describe('name order', () => {
  // The native tests rank the same names with ICU and expect the same ranks.
  it('ranks names in English collation, equal names sharing a rank', () => {
    const names = ['b', 'Grünfeld', 'A', 'a', 'Grunfeld', 'B', 'a', 'Ab', 'a b']
    const ranks = rankNames(names)
    const order = ['a', 'A', 'a b', 'Ab', 'b', 'B', 'Grunfeld', 'Grünfeld']
    for (const [rank, name] of order.entries()) expect(ranks[names.indexOf(name)]).toBe(rank)
    expect(ranks[3]).toBe(ranks[6])
  })

  it('compares with the English collation whatever the locale', () => {
    expect(nameCollator().resolvedOptions().locale).toBe('en')
    expect(nameCollator().compare('Réti Opening', 'Reti Opening')).toBeGreaterThan(0)
  })
})
