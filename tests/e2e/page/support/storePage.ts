import { mkdtemp, rm } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { build } from 'vite'
import { afterAll, beforeAll } from 'vitest'
import type { StoreApi } from 'zustand'
import type { BookStore } from '../../../../page/board'

/** The window of a store page, as scripts evaluated in it see it. */
export type StoreWindow = Window & { bookStore: StoreApi<BookStore> }

/**
 * Builds the whole page, or a test page rooted elsewhere, into `folder` as the product is built:
 * for production, although the test runner's own NODE_ENV is "test", and with `env`'s settings.
 */
export async function buildPageInto(
  folder: string,
  { root, env = {} }: { root?: string; env?: Record<string, string> } = {},
): Promise<void> {
  const settings = { NODE_ENV: 'production', ...env }
  const saved = Object.fromEntries(Object.keys(settings).map((key) => [key, process.env[key]]))
  Object.assign(process.env, settings)
  try {
    await build({
      configFile: path.resolve('vite.config.ts'),
      logLevel: 'warn',
      ...(root !== undefined && { root: path.resolve(root) }),
      build: { outDir: folder, emptyOutDir: true },
    })
  } finally {
    for (const [key, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[key]
      else process.env[key] = value
    }
  }
}

/**
 * Builds the whole page with its main store on `window.bookStore` (tests/e2e/page/board-store),
 * or another test page, into a new temporary folder and returns the folder; the caller removes it.
 */
export async function buildStorePage(root = 'tests/e2e/page/board-store'): Promise<string> {
  const folder = await mkdtemp(path.join(tmpdir(), 'store-page-'))
  await buildPageInto(folder, { root })
  return folder
}

/**
 * Builds the store page once for the suite that calls this and removes it after the suite; the
 * returned function gives its folder while the suite's tests run.
 */
export function storePageForSuite(root?: string): () => string {
  let folder = ''
  beforeAll(async () => {
    folder = await buildStorePage(root)
  })
  afterAll(() => rm(folder, { recursive: true, force: true }))
  return () => folder
}
