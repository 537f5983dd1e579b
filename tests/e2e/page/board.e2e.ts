import { mkdir } from 'node:fs/promises'
import path from 'node:path'
import type { Page } from 'playwright-core'
import { describe, expect, test } from 'vitest'
import { drag, dragMoves, pieceOn, settleDrop, square } from './support/board'
import { withLoadedPage } from './support/browser'
import { storePageForSuite, type StoreWindow } from './support/storePage'
import { chromiumForSuite, dist } from './support/suite'

const artifacts = path.resolve('test-results')

const browser = chromiumForSuite()

const moveList = (page: Page) => page.getByRole('region', { name: 'Current Moves Played' })
const button = (page: Page, name: string) => page.getByRole('button', { name, exact: true })

describe('the main board', () => {
  test('a real drag of the e2 pawn to e4 plays 1.e4, highlighted in the move list', async () => {
    await withLoadedPage(browser(), dist, async ({ page, problems }) => {
      await drag(page, 'e2', 'e4')
      await expect.poll(() => moveList(page).locator('li').allInnerTexts()).toEqual(['1. e4'])
      // The board draws a drop's placement after the move list has it.
      await expect.poll(() => pieceOn(page, 'e4').getAttribute('data-piece')).toBe('wP')
      await expect.poll(() => pieceOn(page, 'e2').count()).toBe(0)
      expect(await moveList(page).locator('[aria-current="true"]').innerText()).toBe('e4')
      expect(await button(page, 'Undo').isEnabled()).toBe(true)
      expect(problems).toEqual([])
    })
  })

  test('an illegal drop puts the piece back and plays nothing', async () => {
    await withLoadedPage(browser(), dist, async ({ page }) => {
      await drag(page, 'e2', 'e5')
      // Once the page has dealt with the drop, the pawn must be home again, not on e5.
      await settleDrop(page)
      expect(await pieceOn(page, 'e2').getAttribute('data-piece')).toBe('wP')
      expect(await pieceOn(page, 'e5').count()).toBe(0)
      expect(await moveList(page).innerText()).toContain('(no moves yet)')
    })
  })

  test('at the start Undo and Reset are disabled; Flip Board turns the board and back', async () => {
    await withLoadedPage(browser(), dist, async ({ page }) => {
      expect(await button(page, 'Undo').isDisabled()).toBe(true)
      expect(await button(page, 'Reset').isDisabled()).toBe(true)
      expect(await moveList(page).innerText()).toContain('(no moves yet)')

      const top = async (name: string) => (await square(page, name).boundingBox())!.y
      expect(await top('a8')).toBeLessThan(await top('a1'))
      await button(page, 'Flip Board').click()
      await expect.poll(async () => (await top('a1')) < (await top('a8'))).toBe(true)
      await button(page, 'Flip Board').click()
      await expect.poll(async () => (await top('a8')) < (await top('a1'))).toBe(true)
    })
  })

  test('Undo and Reset take the moves back', async () => {
    await withLoadedPage(browser(), dist, async ({ page }) => {
      // dragMoves returns once the board takes clicks again, so "Undo" is not swallowed.
      await dragMoves(page, ['e2e4', 'e7e5', 'g1f3'])
      await expect.poll(() => moveList(page).locator('li').allInnerTexts()).toEqual(['1. e4 e5', '2. Nf3'])
      expect(await moveList(page).locator('[aria-current="true"]').innerText()).toBe('Nf3')

      await button(page, 'Undo').click()
      await expect.poll(() => moveList(page).locator('[aria-current="true"]').innerText()).toBe('e5')
      await button(page, 'Reset').click()
      await expect.poll(() => moveList(page).innerText()).toContain('(no moves yet)')
      expect(await button(page, 'Undo').isDisabled()).toBe(true)
      // Reset is no drop: the board animates the pieces home.
      await expect.poll(() => pieceOn(page, 'e2').getAttribute('data-piece')).toBe('wP')
    })
  })
})

describe('the book arrows', () => {
  interface Box {
    left: number
    top: number
    right: number
    bottom: number
  }

  const overlayOf = (page: Page) => page.locator('svg[viewBox="0 0 8 8"]')
  const arrows = (page: Page, colour: string) => overlayOf(page).locator(`polyline[stroke="${colour}"]`)

  test('with the overlay on at the start: one green arrow and six orange ones with count badges', async () => {
    await withLoadedPage(browser(), dist, async ({ page, problems }) => {
      const overlay = overlayOf(page)
      const showOverlay = page.getByRole('checkbox', { name: 'Show Overlay' })
      expect(await showOverlay.isChecked()).toBe(false)
      expect(await overlay.count()).toBe(0)

      await showOverlay.check()
      await overlay.waitFor()
      expect(await overlay.getAttribute('aria-hidden')).toBe('true')
      expect(await overlay.evaluate((svg) => getComputedStyle(svg).pointerEvents)).toBe('none')
      expect(await arrows(page, '#22c55e').count()).toBe(1)
      expect(await arrows(page, '#f97316').count()).toBe(6)
      const badges = (await overlay.locator('text').allTextContents()).map(Number)
      expect(badges).toHaveLength(7)
      expect(badges.slice(1)).toEqual([...badges.slice(1)].sort((a, b) => b - a))
      expect(badges.every((count) => count > 1)).toBe(true)

      await mkdir(artifacts, { recursive: true })
      await page.locator('#main-board-board').screenshot({ path: path.join(artifacts, 'board-arrows.png') })

      // Drags reach the board through the overlay, and the arrows follow the new position: the
      // green one now shows Black's most played answer. dragMoves returns once the board takes
      // clicks again, so the switch below is not swallowed.
      const greenShaft = () => arrows(page, '#22c55e').getAttribute('points')
      const before = await greenShaft()
      await dragMoves(page, ['e2e4'])
      await expect.poll(greenShaft).not.toBe(before)
      expect(await arrows(page, '#22c55e').count()).toBe(1)

      await showOverlay.uncheck()
      expect(await overlay.count()).toBe(0)
      expect(problems).toEqual([])
    })
  })

  test("at the start every count lies inside its badge, and a long count's pill meets no other badge", async () => {
    await withLoadedPage(browser(), dist, async ({ page }) => {
      await page.getByRole('checkbox', { name: 'Show Overlay' }).check()
      // In board units: each badge's shape (its stroke's outer and inner edges) and the box of its
      // count as laid out in the page's font.
      const badges = await overlayOf(page).evaluate((svg) =>
        [...svg.querySelectorAll('text')].map((text) => {
          const shape = text.previousElementSibling as SVGGraphicsElement
          const halfStroke = Number(shape.getAttribute('stroke-width')) / 2
          const drawn = shape.getBBox()
          const edge = (grow: number) => ({
            left: drawn.x - grow,
            top: drawn.y - grow,
            right: drawn.x + drawn.width + grow,
            bottom: drawn.y + drawn.height + grow,
          })
          const { x, y, width, height } = text.getBBox()
          return {
            count: text.textContent!,
            shape: { width: drawn.width, height: drawn.height },
            outer: edge(halfStroke),
            inner: edge(-halfStroke),
            text: { left: x, top: y, right: x + width, bottom: y + height },
          }
        }),
      )
      // The start position's most played first moves have counts of two, three and four digits.
      expect(new Set(badges.map(({ count }) => count.length))).toEqual(new Set([2, 3, 4]))
      for (const { count, shape, inner, text } of badges) {
        expect(shape.height, count).toBeCloseTo(0.48, 3)
        if (count.length <= 2) expect(shape.width, count).toBeCloseTo(0.48, 3)
        else expect(shape.width, count).toBeGreaterThan(0.48)
        expect(text.left, count).toBeGreaterThanOrEqual(inner.left)
        expect(text.right, count).toBeLessThanOrEqual(inner.right)
        expect(text.top, count).toBeGreaterThanOrEqual(inner.top)
        expect(text.bottom, count).toBeLessThanOrEqual(inner.bottom)
      }
      // A pill, wider than the circle, must not run into a neighbour's badge either.
      const meet = (a: Box, b: Box) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
      badges.forEach(({ count, outer }, index) => {
        if (count.length <= 2) return
        const met = badges.filter((other, otherIndex) => otherIndex !== index && meet(outer, other.outer))
        expect(met.map((other) => other.count), count).toEqual([])
      })
    })
  })
})

describe('the board with the main store in reach', () => {
  // The page as built, with its main store reachable from the test, for a line replay started at
  // once and a position set up in one step.
  const storePage = storePageForSuite()

  const storeState = (page: Page) =>
    page.evaluate(() => {
      const { isAnimatingLine, currentSANHistory } = (window as unknown as StoreWindow).bookStore.getState()
      return { isAnimatingLine, currentSANHistory }
    })

  test('a line replay shows its badge, goes on through a flip and stops at a drop', async () => {
    await withLoadedPage(browser(), storePage(), async ({ page }) => {
      const badge = page.getByText('Replaying line…')
      // The replay's steps wait for the clock, which moves only when told to from here on (a
      // minute ahead, which no stall between the two calls leaves in the past).
      await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 60_000)
      const plies = await page.evaluate(() => {
        const store = (window as unknown as StoreWindow).bookStore.getState()
        const longest = store.book!.lines.reduce((a, b) => (b.plyCount > a.plyCount ? b : a))
        void store.jumpToLineMove(longest.id, longest.plyCount - 1)
        return longest.plyCount
      })
      await badge.waitFor()
      await page.clock.runFor(300)
      await button(page, 'Flip Board').click()
      await expect.poll(async () => (await storeState(page)).currentSANHistory.length).toBeGreaterThan(1)
      expect((await storeState(page)).isAnimatingLine).toBe(true)

      // Any drop stops the replay, a refused move too.
      const from = await page
        .locator('#main-board-board [data-piece]')
        .first()
        .evaluate((piece) => piece.closest<HTMLElement>('[data-square]')!.dataset.square!)
      await drag(page, from, from === 'e4' ? 'd5' : 'e4')
      await badge.waitFor({ state: 'detached' })
      const stopped = await storeState(page)
      expect(stopped.isAnimatingLine).toBe(false)
      await page.clock.runFor(1500)
      expect((await storeState(page)).currentSANHistory).toEqual(stopped.currentSANHistory)
      expect(stopped.currentSANHistory.length).toBeLessThan(plies)
    })
  })

  test('a pawn dropped on the last rank becomes a queen', async () => {
    await withLoadedPage(browser(), storePage(), async ({ page }) => {
      await page.evaluate(() =>
        (window as unknown as StoreWindow).bookStore
          .getState()
          .loadCustomLine(['a4', 'b5', 'axb5', 'a6', 'bxa6', 'Bb7', 'axb7', 'Nc6']),
      )
      await expect.poll(() => pieceOn(page, 'b7').getAttribute('data-piece')).toBe('wP')
      await drag(page, 'b7', 'a8')
      await expect.poll(() => pieceOn(page, 'a8').getAttribute('data-piece')).toBe('wQ')
      expect((await storeState(page)).currentSANHistory.at(-1)).toBe('bxa8=Q')
    })
  })
})
