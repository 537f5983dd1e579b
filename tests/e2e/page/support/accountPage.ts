import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { afterAll, beforeAll } from 'vitest'
import { startAccountService, type AccountService } from './accountService'
import { pieceOn } from './board'
import { watchProblems } from './browser'
import { serveStatic, type StaticServer } from './staticServer'
import { buildPageInto } from './storePage'

export interface AccountPage {
  /** The page's own origin, where it is served as the shell serves it. */
  origin: string
  service: AccountService
}

/**
 * For the suite that calls this: our account service on 127.0.0.1 and the page built against it,
 * served on an origin the service admits. Both stop after the suite.
 */
export function accountPageForSuite(): () => AccountPage {
  let folder = ''
  let server: StaticServer | undefined
  let service: AccountService | undefined
  beforeAll(async () => {
    folder = await mkdtemp(path.join(tmpdir(), 'account-page-'))
    server = await serveStatic(folder, { connectSource: () => service!.baseUrl })
    service = await startAccountService({ origins: [server.origin] })
    await buildPageInto(folder, { env: { ACCOUNT_API_BASE_URL: service.baseUrl } })
  })
  afterAll(async () => {
    await service?.stop()
    await server?.close()
    await rm(folder, { recursive: true, force: true })
  })
  return () => ({ origin: server!.origin, service: service! })
}

export interface PageSession {
  page: Page
  context: BrowserContext
  problems: string[]
}

/** Opens `url` in a fresh context once the board shows, runs `run`, and closes the context. */
export async function withPageAt(browser: Browser, url: string, run: (session: PageSession) => Promise<void>) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } })
  try {
    const page = await context.newPage()
    const problems = watchProblems(page)
    await page.goto(url)
    await pieceOn(page, 'e2').waitFor()
    await run({ page, context, problems })
  } finally {
    await context.close()
  }
}
