import { existsSync } from 'node:fs'
import path from 'node:path'
import type { Browser } from 'playwright-core'
import { afterAll, beforeAll } from 'vitest'
import { launchChromium } from './browser'

/** The built page, as `make page` leaves it. */
export const dist = path.resolve('dist')

/**
 * Launches Chromium for the suite that calls this, once the built page is there, and closes it
 * after the suite; the returned function gives the browser while the suite's tests run.
 */
export function chromiumForSuite(): () => Browser {
  let browser: Browser | undefined
  beforeAll(async () => {
    if (!existsSync(path.join(dist, 'index.html'))) throw new Error('dist/ is not built: run `make page` first.')
    browser = await launchChromium()
  })
  afterAll(() => browser?.close())
  return () => browser!
}
