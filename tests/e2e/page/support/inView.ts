import type { ElementHandle, Locator } from 'playwright-core'

/** The trainer's own window size. */
export const trainerWindow = { width: 1280, height: 820 }

/** The element's nearest scrolling ancestor (the document's scrolling element when it has none). */
export async function scrollBoxOf(element: Locator): Promise<ElementHandle<Element>> {
  return element.evaluateHandle((target) => {
    let box = target.parentElement
    while (box && !/(auto|scroll)/.test(getComputedStyle(box).overflowY)) box = box.parentElement
    return box ?? document.scrollingElement!
  })
}

/** Whether the whole element is in sight: inside the box of its scrolling ancestor and inside the window. */
export async function inSight(element: Locator): Promise<boolean> {
  const box = await scrollBoxOf(element)
  return box.evaluate(
    (outer, target) => {
      const seen = outer.getBoundingClientRect()
      const { top, bottom } = target!.getBoundingClientRect()
      // Boxes of fractional sizes (the dialogs are sized by the window) end between pixels.
      const slack = 0.5
      return top + slack >= Math.max(seen.top, 0) && bottom - slack <= Math.min(seen.bottom, window.innerHeight)
    },
    await element.elementHandle(),
  )
}
