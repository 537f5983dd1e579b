/**
 * A ref for what a screen shows after the user's action below the board (a mistake to take back,
 * a question to answer): scrolls it into sight as it appears, by no more than it needs, so that
 * the board above stays in sight wherever both fit.
 */
export function revealOnMount(element: HTMLElement | null): void {
  element?.scrollIntoView({ block: 'nearest' })
}
