import { chromium, type Browser, type Page } from 'playwright-core'
import { pieceOn } from './board'
import { serveStatic } from './staticServer'

/** Debian's Chromium, headless, with nothing running in the background. */
export function launchChromium(): Promise<Browser> {
  // Every launch gets a fresh temporary profile (its own user data folder) from Playwright.
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
    ],
  })
}

/** What a page reported as going wrong: uncaught errors and console errors, in order. */
export function watchProblems(page: Page): string[] {
  const problems: string[] = []
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`))
  page.on('console', (message) => {
    if (message.type() === 'error') problems.push(`console: ${message.text()}`)
  })
  return problems
}

export interface Session {
  page: Page
  /** Filled by watchProblems as the page runs. */
  problems: string[]
}

/**
 * Serves `root` on 127.0.0.1, opens it in a fresh context once the book has loaded and the board
 * shows, runs `run`, then closes page and server. The page clock is installed so that a test may
 * pause it; until then time flows as usual.
 */
export async function withLoadedPage(
  browser: Browser,
  root: string,
  run: (session: Session) => Promise<void>,
): Promise<void> {
  const server = await serveStatic(root)
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } })
  try {
    await context.clock.install()
    const page = await context.newPage()
    const problems = watchProblems(page)
    await page.goto(server.origin)
    const failure = page.getByRole('alert')
    await pieceOn(page, 'e2').or(failure).waitFor()
    if (await failure.isVisible()) throw new Error(`The page did not load: ${await failure.innerText()}`)
    await run({ page, problems })
  } finally {
    await context.close()
    await server.close()
  }
}
