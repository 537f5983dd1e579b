import { mkdir } from 'node:fs/promises'
import path from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { beforeAll, describe, expect, test } from 'vitest'
import { dragMoves } from './support/board'
import { withLoadedPage, type Session } from './support/browser'
import { storePageForSuite, type StoreWindow } from './support/storePage'
import { chromiumForSuite, dist } from './support/suite'

// Screenshots of the explorer's main screens, kept as test artifacts.
const artifacts = path.resolve('test-results/explorer')

const browser = chromiumForSuite()
beforeAll(() => mkdir(artifacts, { recursive: true }))

/** Opens the page served from `root` (the built page unless given) once the book is loaded. */
const withExplorer = (run: (session: Session) => Promise<void>, root = dist) => withLoadedPage(browser(), root, run)

const explorer = (page: Page) => page.getByRole('region', { name: 'Opening explorer' })
const button = (scope: Page | Locator, name: string) => scope.getByRole('button', { name, exact: true })
const searchBox = (page: Page) => explorer(page).getByPlaceholder('Search openings by name, variation or ECO…')
const region = (page: Page, name: string) => explorer(page).getByRole('region', { name, exact: true })
/** The card of the studied opening, found by its main-line heading. */
const openingCard = (page: Page, name: string) =>
  explorer(page).locator('section', { has: page.getByRole('heading', { name: `Opening Book for: ${name}` }) })
const variationCard = (page: Page) =>
  explorer(page).locator('section', { has: page.getByRole('heading', { name: /^Variation: / }) })
const moveList = (page: Page) => page.getByRole('region', { name: 'Current Moves Played' })
const playedMoves = (page: Page) => moveList(page).locator('li').allInnerTexts()

/** Studies a recommended opening or a search result (the first of that name), clicking its line button. */
const choose = (page: Page, name: string) =>
  explorer(page).getByRole('button').filter({ has: page.getByText(name, { exact: true }) }).first().click()
const search = (page: Page, text: string) => searchBox(page).fill(text)

describe('browsing and searching', () => {
  test('at the start: the five recommended openings with their first moves, then the hint', async () => {
    await withExplorer(async ({ page, problems }) => {
      const recommended = region(page, 'Recommended')
      await recommended.waitFor()
      expect(await recommended.getByRole('button').allInnerTexts()).toEqual([
        'B20\nSicilian Defense\n1. e4 c5',
        'C60\nRuy Lopez\n1. e4 e5 2. Nf3 Nc6 3. Bb5',
        "D06\nQueen's Gambit\n1. d4 d5 2. c4",
        'C44\nScotch Game\n1. e4 e5 2. Nf3 Nc6 3. d4',
        'C50\nItalian Game\n1. e4 e5 2. Nf3 Nc6 3. Bc4',
      ])
      await explorer(page).getByText('Play a move or select/search an opening book.').waitFor()
      expect(await explorer(page).getByRole('checkbox', { name: 'Show Overlay' }).isChecked()).toBe(false)
      await page.screenshot({ path: path.join(artifacts, 'browse.png') })
      expect(problems).toEqual([])
    })
  })

  test('a search that matches nothing says so; “×” clears it and a query of blanks keeps browsing', async () => {
    await withExplorer(async ({ page }) => {
      await search(page, '  zz  qq ')
      await explorer(page).getByText('No openings match “zz  qq”.').waitFor()

      await button(explorer(page), 'Clear search').click()
      expect(await searchBox(page).inputValue()).toBe('')
      await region(page, 'Recommended').waitFor()
      expect(await button(explorer(page), 'Clear search').count()).toBe(0)

      await search(page, '   ')
      await button(explorer(page), 'Clear search').waitFor()
      expect(await region(page, 'Recommended').isVisible()).toBe(true)
    })
  })

  test('a search typed while studying shows its results; “×” returns to the study, a result studies the new choice', async () => {
    await withExplorer(async ({ page }) => {
      await choose(page, 'Ruy Lopez')
      await openingCard(page, 'Ruy Lopez').waitFor()
      await search(page, 'caro')
      await explorer(page).getByText('Caro-Kann Defense', { exact: true }).first().waitFor()
      expect(await openingCard(page, 'Ruy Lopez').count()).toBe(0)

      await button(explorer(page), 'Clear search').click()
      await openingCard(page, 'Ruy Lopez').waitFor()

      await search(page, 'caro')
      await choose(page, 'Caro-Kann Defense')
      await openingCard(page, 'Caro-Kann Defense').waitFor()
      expect(await searchBox(page).inputValue()).toBe('')
    })
  })

  test('a variation result opens the study view of its family root with the variation displayed', async () => {
    await withExplorer(async ({ page }) => {
      await search(page, 'Ruy Lopez: Morphy Defense')
      await choose(page, 'Ruy Lopez: Morphy Defense')

      await openingCard(page, 'Ruy Lopez').waitFor()
      expect(await searchBox(page).inputValue()).toBe('')
      // The card's header names the variation; its main line is the opening's.
      expect(await openingCard(page, 'Ruy Lopez').getByRole('heading', { level: 3 }).innerText()).toBe(
        'Ruy Lopez: Morphy Defense',
      )
      const variation = variationCard(page)
      expect(await variation.getByRole('heading', { level: 3 }).innerText()).toBe('Variation: Morphy Defense')
      await variation.getByText('Continues the main line.').waitFor()

      // Its next move as a chip, which plays it; the chip then moves on.
      const nextMoves = region(page, 'Next book moves')
      const chip = nextMoves.getByTitle('Play e4 (2005 lines)')
      expect(await chip.textContent()).toBe('e4→ Ruy Lopez: Morphy Defense+2004')
      await chip.click()
      await expect.poll(() => playedMoves(page)).toEqual(['1. e4'])
      await nextMoves.getByTitle(/^Play e5 \(\d+ lines\)$/).waitFor()
    })
  })

  test('the divergence note of a variation that starts with another move than its main line', async () => {
    await withExplorer(async ({ page }) => {
      await search(page, 'Battambang')
      await choose(page, 'Van Geet Opening: Battambang Variation')
      await openingCard(page, 'Van Geet Opening').waitFor()
      await variationCard(page).getByText('Diverges from the main line at 1. a3.').waitFor()
    })
  })
})

describe('studying an opening', () => {
  test('the Ruy Lopez: its main line fills in as it is played, and a move click replays up to it', async () => {
    await withExplorer(async ({ page, problems }) => {
      await choose(page, 'Ruy Lopez')
      const card = openingCard(page, 'Ruy Lopez')
      await card.waitFor()
      expect(await card.innerText()).toMatch(/^C60\nRuy Lopez\n/)
      await card.getByText('0 / 5 moves played').waitFor()
      expect(await card.locator('[aria-current]').count()).toBe(0)
      await explorer(page).getByText('Select a variation below to view book moves.').waitFor()
      const details = region(page, 'Line details')
      expect(await details.locator('dt').allInnerTexts()).toEqual(['Name', 'ECO', 'Family', 'Source', 'Plies'])
      const values = await details.locator('dd').allInnerTexts()
      expect([values[0], values[1], values[2], values[4]]).toEqual(['Ruy Lopez', 'C60', 'Ruy Lopez', '5'])
      await details.getByText('1. e4 e5  2. Nf3 Nc6  3. Bb5').waitFor()

      const nextMoves = region(page, 'Next book moves')
      await nextMoves.getByText('Select a variation to show book moves.').waitFor()
      const rows = nextMoves.getByRole('listitem')
      // The rows come with the studied opening's variations, which the book answers after the click.
      await expect.poll(() => rows.count()).toBe(25)
      expect(await rows.first().innerText()).toMatch(/^e4 → e5 → Nf3 …/)
      await rows.filter({ hasText: 'Berlin Defense' }).getByText('· 2 lines').waitFor()
      await nextMoves.getByText('+13 more').waitFor()

      await dragMoves(page, ['e2e4', 'e7e5', 'g1f3'])
      await card.getByText('3 / 5 moves played').waitFor()
      expect(await card.locator('[aria-current="true"]').getAttribute('aria-label')).toBe('2. Nf3')
      await page.screenshot({ path: path.join(artifacts, 'study.png') })

      await button(card, '3. Bb5').click()
      await card.getByText('5 / 5 moves played').waitFor()
      await expect.poll(() => playedMoves(page)).toEqual(['1. e4 e5', '2. Nf3 Nc6', '3. Bb5'])
      expect(await card.locator('[aria-current="true"]').getAttribute('aria-label')).toBe('3. Bb5')
      expect(await explorer(page).getByText('All book moves completed for Opening:').innerText()).toBe(
        '✓All book moves completed for Opening: Ruy Lopez.',
      )
      // Every variation leaves the main line here, so each row shows only its next move.
      expect(await rows.filter({ hasText: 'Alapin Defense' }).innerText()).toMatch(/^Bb4\n/)
      expect(problems).toEqual([])
    })
  })

  test('a row selects its variation, by click or key; its eye and its “▶” never do', async () => {
    await withExplorer(async ({ page }) => {
      await choose(page, 'Ruy Lopez')
      const nextMoves = region(page, 'Next book moves')
      const berlin = nextMoves.getByRole('button', { name: /— Berlin Defense/ })

      await button(berlin, 'Preview final position of Ruy Lopez: Berlin Defense').click()
      await button(berlin, 'Play e4').focus()
      await page.keyboard.press('Enter')
      await expect.poll(() => playedMoves(page)).toEqual(['1. e4'])
      await explorer(page).getByText('Select a variation below to view book moves.').waitFor()

      await berlin.focus()
      await page.keyboard.press('Enter')
      await variationCard(page).getByRole('heading', { name: 'Variation: Berlin Defense' }).waitFor()
      expect(await berlin.getAttribute('aria-current')).toBe('true')

      await nextMoves.getByText('Alapin Defense', { exact: true }).click()
      await variationCard(page).getByRole('heading', { name: 'Variation: Alapin Defense' }).waitFor()
      expect(await berlin.getAttribute('aria-current')).toBeNull()
    })
  })

  test('a row holding the selected variation is marked, also when that line is not the row’s first', async () => {
    await withExplorer(async ({ page }) => {
      // The two "Ruy Lopez: Berlin Defense" lines share a row, which shows the shorter one.
      await search(page, 'Ruy Lopez: Berlin Defense')
      const results = explorer(page)
        .getByRole('button')
        .filter({ has: page.getByText('Ruy Lopez: Berlin Defense', { exact: true }) })
      await expect.poll(() => results.count()).toBe(2)
      await results.nth(1).click()

      const berlin = region(page, 'Next book moves').getByRole('button', { name: /— Berlin Defense/ })
      await berlin.getByText('· 2 lines').waitFor()
      expect(await berlin.getAttribute('aria-current')).toBe('true')
      // The longer of the two is the one selected.
      expect((await region(page, 'Line details').locator('dd').allInnerTexts())[4]).toBe('7')
    })
  })

  test('a selected variation played to its end by its chip, then a lock onto another variation of the family', async () => {
    await withExplorer(async ({ page, problems }) => {
      await search(page, 'Ruy Lopez: Morphy Defense')
      await choose(page, 'Ruy Lopez: Morphy Defense')
      const nextMoves = region(page, 'Next book moves')
      for (const san of ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6']) {
        await nextMoves.getByTitle(new RegExp(`^Play ${san} \\(\\d+ lines?\\)$`)).click()
      }
      await expect.poll(() => playedMoves(page)).toEqual(['1. e4 e5', '2. Nf3 Nc6', '3. Bb5 a6'])
      await nextMoves
        .getByText('All current variation moves complete. Select a further variation to see more book moves.')
        .waitFor()
      expect(await nextMoves.getByRole('listitem').count()).toBeGreaterThan(0)
      const completion = explorer(page).getByText('All book moves completed for Opening:')
      expect(await completion.innerText()).toBe(
        '✓All book moves completed for Opening: Ruy Lopez Variation: Morphy Defense.',
      )

      // The moves lock the Berlin Defense, which is displayed instead of the selected Morphy Defense.
      await button(page, 'Undo').click()
      await dragMoves(page, ['g8f6'])
      const variation = variationCard(page)
      await variation.getByRole('heading', { name: 'Variation: Berlin Defense' }).waitFor()
      expect(await variation.getByText('C65', { exact: true }).count()).toBe(1)
      expect(await region(page, 'Line details').locator('dd').first().innerText()).toBe('Ruy Lopez: Berlin Defense')
      // The selection itself stayed: one move back, the Morphy Defense is displayed again.
      await button(page, 'Undo').click()
      await variation.getByRole('heading', { name: 'Variation: Morphy Defense' }).waitFor()
      expect(problems).toEqual([])
    })
  })

  test('with a variation selected, a move off its line asks for a variation and lists none from there', async () => {
    await withExplorer(async ({ page }) => {
      await search(page, 'Ruy Lopez: Morphy Defense')
      await choose(page, 'Ruy Lopez: Morphy Defense')
      const nextMoves = region(page, 'Next book moves')
      await nextMoves.getByTitle('Play e4 (2005 lines)').waitFor()
      await dragMoves(page, ['d2d4'])
      await nextMoves.getByText('Select a variation to show book moves.').waitFor()
      expect(await nextMoves.getByRole('heading', { name: 'Variations from here' }).count()).toBe(0)
      expect(await nextMoves.getByRole('listitem').count()).toBe(0)
    })
  })

  test('a classification of another opening shows as the current position above the card', async () => {
    await withExplorer(async ({ page }) => {
      await choose(page, 'Ruy Lopez')
      await openingCard(page, 'Ruy Lopez').waitFor()
      await dragMoves(page, ['e2e4', 'c7c5'])
      await explorer(page).getByText('Current position: Sicilian Defense').waitFor()
    })
  })

  test('“← Browse openings” leaves the study view and keeps the moves on the board', async () => {
    await withExplorer(async ({ page }) => {
      await choose(page, 'Ruy Lopez')
      await openingCard(page, 'Ruy Lopez').waitFor()
      await dragMoves(page, ['e2e4', 'e7e5', 'g1f3'])
      await button(explorer(page), '← Browse openings').click()

      // No opening is locked in after 2. Nf3, so the filtered view shows the current position.
      const position = region(page, 'Current position')
      await position.waitFor()
      expect(await position.innerText()).toMatch(/^CURRENT POSITION\nC40\nKing's Knight Opening\n/)
      expect(await playedMoves(page)).toEqual(['1. e4 e5', '2. Nf3'])
    })
  })
})

describe('the filtered view', () => {
  test('after 1. e4 the position and eight potential openings; after 1... c5 the matched opening to study', async () => {
    await withExplorer(async ({ page }) => {
      await dragMoves(page, ['e2e4'])
      const position = region(page, 'Current position')
      await position.waitFor()
      expect(await position.innerText()).toMatch(/^CURRENT POSITION\nB00\nKing's Pawn Game\n/)
      const potential = position.getByRole('listitem')
      expect(await potential.allInnerTexts()).toEqual([
        "via e5\nKing's Pawn Game\nC20",
        'via c5\nSicilian Defense\nB20',
        'via e6\nFrench Defense\nC00',
        'via c6\nCaro-Kann Defense\nB10',
        'via Nf6\nAlekhine Defense\nB02',
        'via d5\nScandinavian Defense\nB01',
        'via g6\nModern Defense\nB06',
        'via d6\nPirc Defense\nB00',
      ])
      await position.getByText('+11 more').waitFor()

      await dragMoves(page, ['c7c5'])
      const matched = explorer(page).getByRole('button', { name: /Click to study/ })
      expect(await matched.innerText()).toBe('B20\nSicilian Defense\nClick to study\n1. e4 c5')
      await explorer(page).getByText('Select a variation to show book moves.').waitFor()
      await matched.click()
      await openingCard(page, 'Sicilian Defense').getByText('2 / 2 moves played').waitFor()
      expect(await playedMoves(page)).toEqual(['1. e4 c5'])
    })
  })
})

describe('leaving the book', () => {
  const ruyLopezMorphy = ['e2e4', 'e7e5', 'g1f3', 'b8c6', 'f1b5', 'a7a6']
  const offBook = (page: Page) => region(page, '⚠ Off-Book')

  test('the off-book banner names the moves, and each of its buttons leads back', async () => {
    await withExplorer(async ({ page, problems }) => {
      await dragMoves(page, [...ruyLopezMorphy, 'h2h4'])
      const banner = offBook(page)
      await banner
        .getByText('Off-Book after 4. h4. Last book move: 3... a6 in Ruy Lopez: Morphy Defense.')
        .waitFor()
      await banner.getByText('You can keep playing any legal move from here, or:').waitFor()
      expect(await banner.getByRole('button').allInnerTexts()).toEqual(['Undo', 'Reset', 'Return to last book position'])
      await page.screenshot({ path: path.join(artifacts, 'off-book.png') })

      // A search typed meanwhile waits for the line to be back in the book.
      await search(page, 'Sicilian')
      await button(banner, 'Return to last book position').click()
      await explorer(page).getByRole('button', { name: /^B20 Sicilian Defense/ }).first().waitFor()
      expect(await playedMoves(page)).toEqual(['1. e4 e5', '2. Nf3 Nc6', '3. Bb5 a6'])
      await button(explorer(page), 'Clear search').click()

      await dragMoves(page, ['h2h4'])
      await button(banner, 'Undo').click()
      await banner.waitFor({ state: 'detached' })
      expect(await playedMoves(page)).toEqual(['1. e4 e5', '2. Nf3 Nc6', '3. Bb5 a6'])

      await dragMoves(page, ['h2h4'])
      await button(banner, 'Reset').click()
      await region(page, 'Recommended').waitFor()
      expect(await moveList(page).innerText()).toContain('(no moves yet)')
      expect(problems).toEqual([])
    })
  })

  test('with an opening studied, a move off the book replaces the study view until it is undone', async () => {
    await withExplorer(async ({ page }) => {
      await choose(page, 'Ruy Lopez')
      await openingCard(page, 'Ruy Lopez').waitFor()
      await dragMoves(page, ['e2e4', 'e7e5', 'h2h4'])
      await offBook(page).getByText("Off-Book after 2. h4. Last book move: 1... e5 in King's Pawn Game.").waitFor()
      expect(await openingCard(page, 'Ruy Lopez').count()).toBe(0)
      await button(offBook(page), 'Undo').click()
      await openingCard(page, 'Ruy Lopez').getByText('2 / 5 moves played').waitFor()
    })
  })
})

describe('the final-position preview', () => {
  test('opens only once the pointer has rested 130 ms on the eye, closes when it leaves, and follows the board’s turn', async () => {
    await withExplorer(async ({ page, problems }) => {
      await choose(page, 'Ruy Lopez')
      const nextMoves = region(page, 'Next book moves')
      const eye = button(nextMoves, 'Preview final position of Ruy Lopez: Berlin Defense')
      const caption = page.getByText('Final position · representative of 2 lines')
      await eye.waitFor()

      // From here on, page time moves only when the test moves it (a minute ahead, which no stall
      // between the two calls leaves in the past).
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 60_000)
      await eye.hover()
      await page.clock.runFor(129)
      expect(await caption.count()).toBe(0)
      await page.clock.runFor(1)
      await caption.waitFor()
      const popup = page.locator('div.fixed', { has: caption })
      expect(await popup.innerText()).toMatch(/^C65\nBerlin Defense\n/)
      expect((await popup.boundingBox())?.width).toBe(208)
      await page.screenshot({ path: path.join(artifacts, 'preview.png') })

      await page.mouse.move(0, 0)
      await caption.waitFor({ state: 'detached' })

      // A pointer that only crosses the eye opens nothing.
      await eye.hover()
      await page.mouse.move(0, 0)
      await page.clock.runFor(500)
      expect(await caption.count()).toBe(0)

      // A group of one line has the caption alone.
      await button(nextMoves, 'Preview final position of Ruy Lopez: Alapin Defense').hover()
      await page.clock.runFor(130)
      await page.getByText('Final position', { exact: true }).waitFor()
      await page.mouse.move(0, 0)

      // The preview shows the final position the way the main board is turned.
      const top = async (square: string) => (await popup.locator(`[data-square="${square}"]`).boundingBox())!.y
      await eye.hover()
      await page.clock.runFor(130)
      await expect.poll(async () => (await top('a8')) < (await top('a1'))).toBe(true)
      await page.mouse.move(0, 0)
      await button(page, 'Flip Board').click()
      await eye.hover()
      await page.clock.runFor(130)
      await expect.poll(async () => (await top('a1')) < (await top('a8'))).toBe(true)
      expect(problems).toEqual([])
    })
  })
})

describe('the error banner', () => {
  // The page as built, with its main store within reach: no control of the page makes a line fail
  // on the shipped book, so the test asks the store for a line it does not hold.
  const storePage = storePageForSuite()

  const failToReplay = (page: Page) =>
    page.evaluate(() => (window as unknown as StoreWindow).bookStore.getState().jumpToLineMove(999999, 0))

  test('shows a failure until dismissed, and a failure after the next success shows again', async () => {
    await withExplorer(async ({ page }) => {
      const banner = explorer(page).getByRole('alert')
      await failToReplay(page)
      await banner.getByText('Unknown opening line 999999.', { exact: true }).waitFor()
      await button(banner, 'Dismiss').click()
      await banner.waitFor({ state: 'detached' })

      await failToReplay(page)
      expect(await banner.count()).toBe(0)

      await dragMoves(page, ['e2e4'])
      await failToReplay(page)
      await banner.waitFor()
    }, storePage())
  })
})
