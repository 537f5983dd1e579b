import { mkdir } from 'node:fs/promises'
import path from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { beforeAll, describe, expect, test } from 'vitest'
import { withLoadedPage, type Session } from './support/browser'
import { dragOnPractice, pieceLands, placement, placementOfFen, practiceSquare } from './support/practiceBoard'
import { storePageForSuite, type StoreWindow } from './support/storePage'
import { chromiumForSuite, dist } from './support/suite'

// Screenshots of each mode's main screen, kept as test artifacts.
const artifacts = path.resolve('test-results/practice')

const browser = chromiumForSuite()
const storePage = storePageForSuite()
beforeAll(() => mkdir(artifacts, { recursive: true }))

const withPage = (run: (session: Session) => Promise<void>, root = dist) => withLoadedPage(browser(), root, run)

const dialog = (page: Page) => page.getByRole('dialog')
const button = (scope: Page | Locator, name: string) => scope.getByRole('button', { name, exact: true })
const text = (scope: Page | Locator, value: string) => scope.getByText(value, { exact: true })
const moveList = (page: Page) => page.getByRole('region', { name: 'Current Moves Played' })

/** Opens the dialog with "Practice" and chooses a mode by its card. */
async function openMode(page: Page, title: string) {
  await button(page, 'Practice').click()
  await dialog(page).getByRole('button', { name: new RegExp(`^${title}`) }).click()
  await dialog(page).getByRole('heading', { name: title }).waitFor()
}

/** Searches a picker and clicks the line button that carries the name. */
async function pickFromSearch(page: Page, placeholder: string, query: string, name: string) {
  await dialog(page).getByPlaceholder(placeholder).fill(query)
  await dialog(page).getByRole('button').filter({ has: text(page, name) }).first().click()
}

/** Makes the page's random draws return `value`, for screens shown from now on. */
const fixDraws = (page: Page, value: number) =>
  page.evaluate((draw) => {
    Math.random = () => draw
  }, value)

describe('the practice dialog', () => {
  test('its mode list; “← Modes” and “✕” lead back to the list; a click on the backdrop leaves it open', async () => {
    await withPage(async ({ page, problems }) => {
      await button(page, 'Practice').click()
      const cards = dialog(page).getByRole('button', { name: /Mode/ })
      expect(await cards.allInnerTexts()).toEqual([
        'Blind Mode\n→\nComplete a selected variation from memory — first as White, then as Black. The moves stay hidden.',
        'Match Mode\n→\nWatch a line play out, then identify which variation it was. Build a streak.',
        'Challenge Mode\n→\nPlay the correct book moves from a random side in a random variation of your chosen opening.',
      ])
      await dialog(page).getByText('Actively memorise opening variations — pick a mode:').waitFor()

      await page.mouse.click(5, 5)
      expect(await dialog(page).isVisible()).toBe(true)

      await dialog(page).getByRole('button', { name: /^Match Mode/ }).click()
      await button(dialog(page), 'Back to practice modes').click()
      await dialog(page).getByRole('button', { name: /^Match Mode/ }).click()
      await button(dialog(page), 'Close practice').click()
      expect(await dialog(page).count()).toBe(0)
      await button(page, 'Practice').click()
      await dialog(page).getByText('Actively memorise opening variations — pick a mode:').waitFor()
      expect(problems).toEqual([])
    })
  })

  test('the pickers: a guest sees no favourites; blanks count as empty; one button per family; the browse rows', async () => {
    await withPage(async ({ page }) => {
      await openMode(page, 'Challenge Mode')
      const search = dialog(page).getByPlaceholder('Search openings…')
      await search.fill('   ')
      await button(dialog(page), 'Clear search').waitFor()
      await dialog(page).getByRole('region', { name: 'Popular openings' }).waitFor()
      expect(await dialog(page).getByRole('region', { name: 'Your favourites' }).count()).toBe(0)

      await search.fill('Najdorf')
      const results = dialog(page).getByRole('button').filter({ hasText: /^B\d\d/ })
      await results.first().waitFor()
      expect(await results.count()).toBe(1)
      await search.fill('qqzz')
      await dialog(page).getByText('No openings match “qqzz”.').waitFor()

      await button(dialog(page), 'Back to practice modes').click()
      await dialog(page).getByRole('button', { name: /^Blind Mode/ }).click()
      expect(await dialog(page).getByRole('region', { name: 'Favourite variations' }).count()).toBe(0)
      const row = (name: string) => dialog(page).getByRole('button').filter({ has: text(page, name) })
      await row('Ruy Lopez').click()
      expect(await row('Ruy Lopez').getAttribute('aria-expanded')).toBe('true')
      await dialog(page).getByRole('button', { name: /Morphy Defense$/ }).first().waitFor()
      await row('Scotch Game').click()
      expect(await row('Ruy Lopez').getAttribute('aria-expanded')).toBe('false')
      await row('Scotch Game').click()
      expect(await row('Scotch Game').getAttribute('aria-expanded')).toBe('false')

      // A family-level line is no variation to drill.
      await dialog(page).getByPlaceholder('Search variations…').fill('Scotch Game')
      await dialog(page).getByRole('button').filter({ hasText: 'Tap to practise this variation' }).first().waitFor()
      expect(await dialog(page).getByRole('button').filter({ has: text(page, 'Scotch Game') }).count()).toBe(0)
    })
  })
})

test('Blind Mode as White with one wrong move taken back, then the Black pass and the verdict', async () => {
  await withPage(async ({ page, problems }) => {
    await openMode(page, 'Blind Mode')
    await pickFromSearch(page, 'Search variations…', 'Spike Lee', 'Clemenz Opening: Spike Lee Gambit')
    await text(dialog(page), 'Playing as White').waitFor()
    await text(dialog(page), '0 / 3 plies').waitFor()
    expect(await dialog(page).getByText('Spike Lee').count()).toBe(0)

    await dragOnPractice(page, 'e2e4')
    await dialog(page).getByText('That was not the book move for this variation.', { exact: false }).waitFor()
    await button(dialog(page), 'Undo and Try Again').click()
    await pieceLands(page, 'e2', 'wP')

    await dragOnPractice(page, 'h2h3')
    await pieceLands(page, 'h5', 'bP')
    await page.screenshot({ path: path.join(artifacts, 'blind.png') })
    await dragOnPractice(page, 'g2g4')
    await dialog(page).getByText('Correct! Now complete the same variation as Black.').waitFor()

    await button(dialog(page), 'Continue as Black').click()
    await text(dialog(page), 'Playing as Black').waitFor()
    await pieceLands(page, 'h3', 'wP')
    await dragOnPractice(page, 'h7h5')
    await dialog(page).getByText('Completed, but with mistakes. Try again for a perfect run.').waitFor()
    // The book's last reply may still be on its way to its square when the verdict shows.
    await pieceLands(page, 'g4', 'wP')
    expect(problems).toEqual([])
  })
})

test('Match Mode: a puzzle answered right shows the streak, and the best streak survives a reload', async () => {
  await withPage(async ({ page, problems }) => {
    // The final position of each variation tells which one was played.
    const finals = await page.evaluate(async () => {
      const { repository } = (window as unknown as StoreWindow).bookStore.getState()
      const lines = await repository!.getVariationsForOpening(2107)
      return lines.map((line) => ({ label: line.variation ?? line.name, epd: line.epdPerPly.at(-1)! }))
    })
    await openMode(page, 'Match Mode')
    await pickFromSearch(page, 'Search openings…', 'Elephant Gambit', 'Elephant Gambit')
    await button(dialog(page), 'Fast').click()
    await dialog(page).getByText('Which variation was played?').waitFor()
    await page.screenshot({ path: path.join(artifacts, 'match.png') })
    // The board writes the last move's placement only once that move's animation has ended.
    const playedLabel = async () => {
      const shown = JSON.stringify(await placement(page))
      return finals.find((final) => JSON.stringify(placementOfFen(final.epd)) === shown)?.label
    }
    await expect.poll(playedLabel).toBeDefined()
    await button(dialog(page), (await playedLabel())!).click()
    await text(dialog(page), 'Correct!').waitFor()
    expect(await dialog(page).getByText(/^Streak:/).innerText()).toBe('Streak: 1  ·  Best: 1')
    expect(await page.evaluate(() => localStorage.getItem('diduvirazir.practice.match.bestStreak'))).toBe('1')

    await page.reload()
    await button(page, 'Practice').waitFor()
    await openMode(page, 'Match Mode')
    await pickFromSearch(page, 'Search openings…', 'Elephant Gambit', 'Elephant Gambit')
    await dialog(page).getByText('Watch the line…').waitFor()
    expect(await dialog(page).getByText(/^Streak:/).innerText()).toBe('Streak: 0  ·  Best: 1')
    expect(problems).toEqual([])
  }, storePage())
})

test('Match Mode: an opening with two labels is too few; random puzzles are marked “· random”', async () => {
  await withPage(async ({ page }) => {
    await openMode(page, 'Match Mode')
    await pickFromSearch(page, 'Search openings…', 'Portuguese Opening', 'Portuguese Opening')
    await dialog(page)
      .getByText(
        "“Portuguese Opening” doesn't have enough distinct variations for Match Mode. Choose another, or use random openings.",
      )
      .waitFor()
    await button(dialog(page), 'Choose another opening').click()
    await button(dialog(page), '🎲 Use random openings').click()
    await dialog(page).getByText('Watch the line…').waitFor()
    await text(dialog(page), '· random').waitFor()
    expect(await dialog(page).getByRole('button', { name: 'Normal', pressed: true }).count()).toBe(1)
  })
})

describe('Challenge Mode', () => {
  test('as Black: the book’s first move comes after 550 ms, and a clean run is perfect', async () => {
    await withPage(async ({ page, problems }) => {
      await fixDraws(page, 0.75)
      await openMode(page, 'Challenge Mode')
      await page.clock.pauseAt(Date.now() + 60_000)
      await pickFromSearch(page, 'Search openings…', 'Clemenz', 'Clemenz Opening')
      await dialog(page).getByText('You play:').filter({ hasText: 'Black' }).waitFor()
      const progress = dialog(page).getByText(/^\d+ \/ 3$/)
      await page.clock.runFor(549)
      expect(await progress.innerText()).toBe('0 / 3')
      await page.clock.runFor(1)
      await expect.poll(() => progress.innerText()).toBe('1 / 3')
      await page.clock.resume()
      await pieceLands(page, 'h3', 'wP')
      // Black at the bottom: h8 lies below h1.
      const [top, bottom] = await Promise.all(['h1', 'h8'].map((name) => practiceSquare(page, name).boundingBox()))
      expect(bottom!.y).toBeGreaterThan(top!.y)
      await page.screenshot({ path: path.join(artifacts, 'challenge.png') })

      await dragOnPractice(page, 'h7h5')
      await dialog(page).getByText('Perfect challenge — no mistakes!', { exact: true }).waitFor()
      await dialog(page)
        .getByText(
          'Challenge complete! You correctly played the Black moves for Spike Lee Gambit. Perfect challenge — no mistakes!',
        )
        .waitFor()
      expect(problems).toEqual([])
    })
  })

  test('“Study on Board” after a wrong move: the line is on the main board, the dialog is closed, and reopens at setup', async () => {
    await withPage(async ({ page }) => {
      await fixDraws(page, 0.25)
      await openMode(page, 'Challenge Mode')
      await pickFromSearch(page, 'Search openings…', 'Clemenz', 'Clemenz Opening')
      await dragOnPractice(page, 'a2a4')
      await button(dialog(page), 'Study on Board').click()
      expect(await dialog(page).count()).toBe(0)
      await expect.poll(() => moveList(page).locator('li').allInnerTexts()).toEqual(['1. h3 h5', '2. g4'])

      await button(page, 'Practice').click()
      await dialog(page).getByRole('heading', { name: 'Challenge Mode' }).waitFor()
      await dialog(page).getByPlaceholder('Search openings…').waitFor()
    })
  })
})
