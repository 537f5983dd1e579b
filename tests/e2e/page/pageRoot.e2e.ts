import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import type { BrowserContextOptions, Page } from 'playwright-core'
import { build } from 'vite'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { watchProblems } from './support/browser'
import { serveStatic, type StaticServer } from './support/staticServer'
import { chromiumForSuite, dist } from './support/suite'

const browser = chromiumForSuite()

/** Opens a fresh page on a server over `root`, closing both when the test is done. */
async function withPage(
  server: Promise<StaticServer>,
  run: (page: Page, origin: string, problems: string[]) => Promise<void>,
  contextOptions: BrowserContextOptions = {},
) {
  const { origin, close } = await server
  const context = await browser().newContext(contextOptions)
  try {
    const page = await context.newPage()
    await run(page, origin, watchProblems(page))
  } finally {
    await context.close()
    await close()
  }
}

describe('the page root', () => {
  test('shows the loading screen until the book has arrived, then the two columns', async () => {
    await withPage(serveStatic(dist), async (page, origin, problems) => {
      let releaseBook!: () => void
      const bookHeld = new Promise<void>((resolve) => (releaseBook = resolve))
      await page.route('**/openings.db', async (route) => {
        await bookHeld
        await route.continue()
      })

      await page.goto(origin)
      await page.getByText('Loading opening database…').waitFor()
      expect(await page.title()).toBe('Vevuru Chess — Opening Trainer')

      releaseBook()
      await page.getByRole('region', { name: 'Opening explorer' }).waitFor()
      expect(await page.getByText('Loading opening database…').count()).toBe(0)
      expect((await page.getByRole('region', { name: 'Board' }).boundingBox())?.width).toBe(560)
      expect(problems).toEqual([])
    })
  })

  test('shows the loading screen before any script has run', async () => {
    await withPage(
      serveStatic(dist),
      async (page, origin) => {
        await page.goto(origin)
        expect(await page.getByRole('status').textContent()).toBe('Loading opening database…')
      },
      { javaScriptEnabled: false },
    )
  })

  test('keeps the board column at 560 px in a narrow window, the explorer taking the rest', async () => {
    await withPage(serveStatic(dist), async (page, origin) => {
      await page.setViewportSize({ width: 700, height: 600 })
      await page.goto(origin)
      const explorer = page.getByRole('region', { name: 'Opening explorer' })
      await explorer.waitFor()
      const column = await page.getByRole('region', { name: 'Board' }).boundingBox()
      const rest = await explorer.boundingBox()
      expect(column?.width).toBe(560)
      expect(rest?.x).toBe(560)
      expect(rest?.width).toBe(140)
    })
  })

  test('shows the error screen with the load’s message when the book is missing', async () => {
    await withPage(serveStatic(dist, { missing: ['/openings.db'] }), async (page, origin) => {
      await page.goto(origin)
      const screen = page.getByRole('alert')
      await screen.getByRole('heading', { name: 'Couldn’t load the opening database' }).waitFor()
      expect(await screen.textContent()).toContain('Failed to load /openings.db (HTTP 404).')
      expect(await screen.textContent()).toContain('make book')
    })
  })
})

describe('the error boundary', () => {
  let built: string
  beforeAll(async () => {
    built = await mkdtemp(path.join(tmpdir(), 'render-error-'))
    await build({
      // The page's own build settings: the error boundary comes with the page's public module.
      configFile: path.resolve('vite.config.ts'),
      logLevel: 'warn',
      root: path.resolve('tests/e2e/page/render-error'),
      build: { outDir: built, emptyOutDir: true },
    })
  })
  afterAll(() => rm(built, { recursive: true, force: true }))

  test('replaces the whole page by the fallback screen, logs the error once and reloads', async () => {
    await withPage(serveStatic(built), async (page, origin, problems) => {
      await page.goto(origin)
      const screen = page.getByRole('alert')
      await screen.getByRole('heading', { name: 'Something went wrong' }).waitFor()
      expect(await screen.textContent()).toContain(
        'The interface hit an unexpected error. Your game so far is safe — reload to continue.',
      )
      expect(await screen.locator('pre').textContent()).toBe('The dialog could not be drawn.')
      expect(await page.getByText('The board').count()).toBe(0)
      // The console message reaches the test on its own way, not with the screen.
      await expect.poll(() => problems).toHaveLength(1)
      expect(problems[0]).toMatch(/^console: Render error caught by ErrorBoundary: /)

      const reloaded = page.waitForEvent('load')
      await screen.getByRole('button', { name: 'Reload' }).click()
      await reloaded
      await page.getByRole('heading', { name: 'Something went wrong' }).waitFor()
    })
  })
})
