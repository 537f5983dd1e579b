/**
 * Runs one step of the book load as a User Timing measure ("book: …"), so that the browser's
 * profiler and the page benchmark see where start-up time goes.
 */
export async function timed<T>(name: string, step: () => T | Promise<T>): Promise<T> {
  const start = performance.now()
  try {
    return await step()
  } finally {
    performance.measure(`book: ${name}`, { start })
  }
}
