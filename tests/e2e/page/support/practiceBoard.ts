import type { Locator, Page } from 'playwright-core'
import { dragBetween, settleDrop } from './board'

/** The practice dialog's board. */
export const practiceBoard = (page: Page): Locator => page.locator('#practice-board-board')

/** A square of the practice board ("e4"). */
export const practiceSquare = (page: Page, name: string): Locator =>
  practiceBoard(page).locator(`[data-square="${name}"]`)

/** The piece codes on the practice board by square ("e4" → "wP"). */
export function placement(page: Page): Promise<Record<string, string>> {
  return practiceBoard(page).evaluate((board) =>
    Object.fromEntries(
      [...board.querySelectorAll('[data-square]')].flatMap((square) => {
        const piece = square.querySelector('[data-piece]')?.getAttribute('data-piece')
        return piece ? [[square.getAttribute('data-square')!, piece]] : []
      }),
    ),
  )
}

/** The piece codes of a FEN's placement by square, as the board writes them. */
export function placementOfFen(fen: string): Record<string, string> {
  const pieces: Record<string, string> = {}
  fen
    .split(' ')[0]!
    .split('/')
    .forEach((row, index) => {
      let file = 0
      for (const letter of row) {
        if (/\d/.test(letter)) {
          file += Number(letter)
          continue
        }
        const colour = letter === letter.toUpperCase() ? 'w' : 'b'
        pieces[`${'abcdefgh'[file]}${8 - index}`] = `${colour}${letter.toUpperCase()}`
        file += 1
      }
    })
  return pieces
}

/**
 * Drags a piece of the practice board from one square to another ("e2e4") and returns when the
 * page takes clicks again, so that a click on the screen the drop brings is not swallowed.
 */
export async function dragOnPractice(page: Page, move: string): Promise<void> {
  await dragBetween(page, practiceSquare(page, move.slice(0, 2)), practiceSquare(page, move.slice(2, 4)))
  await settleDrop(page)
}

/** Waits until a square of the practice board holds that piece ("wP"). */
export const pieceLands = (page: Page, square: string, piece: string) =>
  practiceSquare(page, square).locator(`[data-piece="${piece}"]`).waitFor()
