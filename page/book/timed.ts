/**
 * Runs one step of the book load as a User Timing measure ("book: …"), so that the browser's
 * profiler and the page benchmark see where start-up time goes. A step that takes over work begun
 * earlier gives the time that work began.
 */
export async function timed<T>(name: string, step: () => T | Promise<T>, start = performance.now()): Promise<T> {
  try {
    return await step()
  } finally {
    performance.measure(`book: ${name}`, { start })
  }
}
