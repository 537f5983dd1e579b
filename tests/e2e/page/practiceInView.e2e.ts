// What a practice screen shows after a move or a line played out (the mistake panel, the
// question with its answers, the verdict with "Next puzzle") comes into sight in the trainer's
// window, the board with it wherever both fit.
import type { Locator, Page } from 'playwright-core'
import { describe, expect, test } from 'vitest'
import { withLoadedPage } from './support/browser'
import { inSight, trainerWindow } from './support/inView'
import { dragOnPractice, practiceBoard } from './support/practiceBoard'
import { chromiumForSuite, dist } from './support/suite'

const browser = chromiumForSuite()

const dialog = (page: Page) => page.getByRole('dialog')
const button = (scope: Page | Locator, name: string) => scope.getByRole('button', { name, exact: true })

/** Opens the dialog with "Practice", chooses a mode by its card and picks a line from its picker's search. */
async function practise(page: Page, mode: string, search: { placeholder: string; query: string; name: string }) {
  await button(page, 'Practice').click()
  await dialog(page).getByRole('button', { name: new RegExp(`^${mode}`) }).click()
  await dialog(page).getByPlaceholder(search.placeholder).fill(search.query)
  await dialog(page).getByRole('button').filter({ has: page.getByText(search.name, { exact: true }) }).first().click()
}

/** Waits until every one of the elements is wholly in sight. */
async function allInSight(elements: readonly Locator[]) {
  for (const element of elements) await element.waitFor()
  await expect.poll(() => Promise.all(elements.map(inSight))).toEqual(elements.map(() => true))
}

const withTrainerWindow = (run: (page: Page) => Promise<void>) =>
  withLoadedPage(browser(), dist, async ({ page, problems }) => {
    await page.setViewportSize(trainerWindow)
    await run(page)
    expect(problems).toEqual([])
  })

describe('practice controls that appear after an action, in the trainer’s window', () => {
  test.each([
    {
      mode: 'Challenge Mode',
      search: { placeholder: 'Search openings…', query: 'Clemenz', name: 'Clemenz Opening' },
      // White's side of the Spike Lee Gambit, which begins 1. h3.
      draw: 0.25 as number | undefined,
    },
    {
      mode: 'Blind Mode',
      search: { placeholder: 'Search variations…', query: 'Spike Lee', name: 'Clemenz Opening: Spike Lee Gambit' },
      draw: undefined,
    },
  ])('$mode: a wrong move shows “Undo and Try Again” and “Study on Board” beside the board', async ({ mode, search, draw }) => {
    await withTrainerWindow(async (page) => {
      if (draw !== undefined) await page.evaluate((value) => (Math.random = () => value), draw)
      await practise(page, mode, search)
      await practiceBoard(page).waitFor()
      await dragOnPractice(page, 'a2a4')
      const panel = dialog(page).getByRole('alert')
      await allInSight([practiceBoard(page), button(panel, 'Undo and Try Again'), button(panel, 'Study on Board')])
    })
  })

  test('Match Mode: the question with its answers, then the verdict with “Next puzzle”', async () => {
    await withTrainerWindow(async (page) => {
      await practise(page, 'Match Mode', { placeholder: 'Search openings…', query: 'Elephant Gambit', name: 'Elephant Gambit' })
      await button(dialog(page), 'Fast').click()
      const question = dialog(page).getByText('Which variation was played?', { exact: true })
      await question.waitFor()
      const answers = await question.locator('xpath=following-sibling::div[1]').getByRole('button').all()
      expect(answers.length).toBeGreaterThan(1)
      await allInSight([question, ...answers])
      await answers[0]!.click()
      await allInSight([button(dialog(page), 'Next puzzle')])
    })
  })
})
