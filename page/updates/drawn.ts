const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve))

/**
 * Settles once the window shows what the document holds now: the transitions running now have
 * ended, and a frame has been drawn since (the second animation frame comes only after the first
 * one's frame).
 */
export async function drawn(): Promise<void> {
  const transitions = document.getAnimations().filter((animation) => animation instanceof CSSTransition)
  await Promise.allSettled(transitions.map((transition) => transition.finished))
  await nextFrame()
  await nextFrame()
}
