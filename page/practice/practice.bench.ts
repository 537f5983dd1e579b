// What a practice screen computes at once on the real book:  npx vitest bench --run page/practice
import { bench, describe } from 'vitest'
import { unplayableLineText } from './lines'
import { buildChoices, hasTooFewVariations } from './matchChoices'
import { variationsWithMoves } from './practiceBook'
import { loadBuiltEngine, openBuiltBook } from '../testing'
import { loadPracticeBook } from './practiceTesting'

const book = await loadPracticeBook({ loadEngine: loadBuiltEngine, openBook: openBuiltBook })
const { repository, families } = book.with(Math.random)
const longest = book.lines.reduce((best, line) => (line.plyCount > best.plyCount ? line : best))
const ruyLopezVariations = await variationsWithMoves(repository!, book.line(2562))

describe('Match Mode', () => {
  bench(`the random pool: the variations of all ${families.length} families, one query after the other`, async () => {
    for (const family of families) hasTooFewVariations(await variationsWithMoves(repository!, family))
  })
  bench(`four choices among the ${ruyLopezVariations.length} variations of the Ruy Lopez`, () => {
    buildChoices(ruyLopezVariations[0]!, ruyLopezVariations)
  })
})

describe('a drill or playback start', () => {
  bench(`the check that every move of the longest line (${longest.plyCount} plies) can be played`, () => {
    unplayableLineText(longest)
  })
})
