// Each explorer view, and each new search's results, opens at its top in the trainer's window,
// whatever offset the view before it was scrolled to.
import type { Page } from 'playwright-core'
import { describe, expect, test } from 'vitest'
import { withLoadedPage } from './support/browser'
import { inSight, scrollBoxOf, trainerWindow } from './support/inView'
import { chromiumForSuite, dist } from './support/suite'

const browser = chromiumForSuite()

const explorer = (page: Page) => page.getByRole('region', { name: 'Opening explorer' })
const searchBox = (page: Page) => explorer(page).getByPlaceholder('Search openings by name, variation or ECO…')
const resultRow = (page: Page, index: number) => explorer(page).getByRole('listitem').nth(index).getByRole('button').first()
/** The card of the studied opening, found by its main-line heading. */
const openingCard = (page: Page) =>
  explorer(page).locator('section', { has: page.getByRole('heading', { name: /^Opening Book for: / }) })
const firstResult = (page: Page) => resultRow(page, 0)

describe('the explorer in the trainer’s window', () => {
  test.each([
    {
      name: 'a search typed in a study scrolled down shows its first result',
      scrolled: async (page: Page) => {
        await explorer(page).getByRole('button').filter({ has: page.getByText('Ruy Lopez', { exact: true }) }).click()
        return openingCard(page)
      },
      act: (page: Page) => searchBox(page).fill('Sicilian'),
      shown: firstResult,
    },
    {
      name: 'a result picked from a scrolled list opens its study at the opening card',
      scrolled: async (page: Page) => {
        await searchBox(page).fill('Sicilian')
        return firstResult(page)
      },
      // A row well down the list, in sight at that offset.
      act: (page: Page) => resultRow(page, 20).click(),
      shown: openingCard,
    },
    {
      name: 'a new search typed over scrolled results shows its first result',
      scrolled: async (page: Page) => {
        await searchBox(page).fill('Sicilian')
        return firstResult(page)
      },
      act: (page: Page) => searchBox(page).fill('Queen'),
      shown: (page: Page) => firstResult(page).filter({ hasText: 'Queen' }),
    },
  ])('$name', async ({ scrolled, act, shown }) => {
    await withLoadedPage(browser(), dist, async ({ page, problems }) => {
      await page.setViewportSize(trainerWindow)
      const view = scrolled(page)
      await (await view).waitFor()
      // The body holds every view in turn.
      const body = await scrollBoxOf(await view)
      expect(await body.evaluate((box) => (box.scrollTop = 900))).toBe(900)
      expect(await body.evaluate((box) => box.scrollTop)).toBe(900)

      await act(page)
      await shown(page).waitFor()
      await expect.poll(() => body.evaluate((box) => box.scrollTop)).toBe(0)
      expect(await inSight(shown(page))).toBe(true)
      expect(problems).toEqual([])
    })
  })
})
