import type { Locator, Page } from 'playwright-core'

/** A square of the main board ("e4"). */
export const square = (page: Page, name: string): Locator => page.locator(`#main-board-board [data-square="${name}"]`)

/** The piece on a square of the main board, if any. */
export const pieceOn = (page: Page, name: string): Locator => square(page, name).locator('[data-piece]')

/** Drags with the mouse, in small steps as a hand would, from the centre of one square to another. */
export async function dragBetween(page: Page, from: Locator, to: Locator): Promise<void> {
  const centre = async (target: Locator) => {
    const box = (await target.boundingBox())!
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
  }
  const start = await centre(from)
  const end = await centre(to)
  await page.mouse.move(start.x, start.y)
  await page.mouse.down()
  await page.mouse.move(end.x, end.y, { steps: 12 })
  await page.mouse.up()
}

/** Drags on the main board from one square ("e2") to another. */
export const drag = (page: Page, from: string, to: string): Promise<void> =>
  dragBetween(page, square(page, from), square(page, to))

/**
 * Returns when the page has dealt with a drop and takes clicks again: a board's drag handling
 * swallows every click for 50 ms of page time after a drop, so this waits for a later page timer
 * to fire. (Not for a paused page clock, whose timers never fire.)
 */
export async function settleDrop(page: Page): Promise<void> {
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 60)))
}

/**
 * Plays moves given as from and to squares ("e2e4") by dragging, each once the one before has
 * landed, and returns when the page takes clicks again.
 */
export async function dragMoves(page: Page, moves: readonly string[]): Promise<void> {
  for (const move of moves) {
    const from = move.slice(0, 2)
    const to = move.slice(2, 4)
    const piece = await pieceOn(page, from).getAttribute('data-piece')
    await drag(page, from, to)
    await pieceOn(page, to).and(page.locator(`[data-piece="${piece}"]`)).waitFor()
  }
  await settleDrop(page)
}
