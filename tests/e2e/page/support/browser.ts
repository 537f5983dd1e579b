import { chromium, type Browser, type Page } from 'playwright-core'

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
