const nextFrame = () => new Promise<number>((resolve) => requestAnimationFrame(resolve))

/**
 * Settles once the page has rendered what the document holds now: the transitions running now
 * have ended, and a frame has been rendered since (the second animation frame comes only after the
 * first one's frame). The window may show that frame later; the shell sees to it before it ends.
 */
export async function drawn(): Promise<void> {
  const transitions = document.getAnimations().filter((animation) => animation instanceof CSSTransition)
  await Promise.allSettled(transitions.map((transition) => transition.finished))
  await nextFrame()
  await nextFrame()
}
