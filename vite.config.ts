import { readFileSync } from 'node:fs'
import path from 'node:path'
import tailwindcss from '@tailwindcss/vite'
import react from '@vitejs/plugin-react'
import { runnerImport, type Plugin } from 'vite'
import { defineConfig } from 'vitest/config'

// The engine's WebAssembly module is built by CMake (see the Makefile) into this folder.
const engineDir = path.resolve(process.env.WASM_DIR ?? 'build/wasm', 'engine/wasm')
/** Where the page's modules find the engine; tests that read page modules in Node use it too. */
export const engineAlias = { '@engine': engineDir }

// Files the native build generates and the page ships as they are, under fixed names.
const generatedAssets = [
  { fileName: 'openings.db', source: 'data/openings.db', builtBy: 'make book' },
  { fileName: 'favicon.png', source: 'icons/64x64.png', builtBy: 'make page-inputs' },
]

/**
 * The account service's base URL and the release flag, as the Makefile sets them for every build.
 * Tests make their own stores (or build test pages with their own service) and otherwise need only
 * a base URL that never resolves.
 */
export function accountServiceDefines(command: 'build' | 'serve'): Record<string, string> {
  let baseUrl = process.env.ACCOUNT_API_BASE_URL
  if (!baseUrl) {
    if (command === 'build' && !process.env.VITEST) throw new Error('ACCOUNT_API_BASE_URL is not set: build the page with `make page`.')
    baseUrl = 'http://account-service.invalid'
  }
  return {
    __ACCOUNT_API_BASE_URL__: JSON.stringify(baseUrl),
    __RELEASE_BUILD__: JSON.stringify(process.env.VEVURU_RELEASE === 'ON'),
  }
}

function generatedAssetsPlugin(): Plugin {
  return {
    name: 'vevuru-generated-assets',
    apply: 'build',
    buildStart() {
      for (const asset of generatedAssets) {
        let bytes: Buffer
        try {
          bytes = readFileSync(asset.source)
        } catch {
          this.error(`${asset.source} is missing: run \`${asset.builtBy}\` (or \`make\`) before building the page.`)
        }
        this.emitFile({ type: 'asset', fileName: asset.fileName, source: bytes })
      }
    },
  }
}

/**
 * Writes the loading screen, rendered from its own component, where an index.html holds the
 * marker: the window paints it as soon as the HTML arrives, before any script
 * or WebAssembly is compiled, and React replaces it when it mounts.
 */
function loadingScreenPlugin(): Plugin {
  const marker = '<!--loading-screen-->'
  return {
    name: 'vevuru-loading-screen',
    async transformIndexHtml(html) {
      if (!html.includes(marker)) return html
      const screens = path.resolve(import.meta.dirname, 'page/app/screens.tsx')
      const [{ module }, { createElement }, { renderToStaticMarkup }] = await Promise.all([
        runnerImport<typeof import('./page/app/screens')>(screens, { configFile: false }),
        import('react'),
        import('react-dom/server'),
      ])
      return html.replace(marker, renderToStaticMarkup(createElement(module.LoadingScreen)))
    },
  }
}

/**
 * Makes the first response enough for the first paint: the style sheet is written into the HTML,
 * since a linked one holds the paint back for a request of its own. (The book is not preloaded
 * from the HTML: the desktop web view does not hand a preloaded answer of the private scheme to
 * the page's fetch, and would download the book twice.)
 */
function inlineStyleSheetPlugin(): Plugin {
  return {
    name: 'vevuru-inline-style-sheet',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, { bundle }) {
        const styleSheets = Object.values(bundle ?? {}).filter(
          (file) => file.type === 'asset' && file.fileName.endsWith('.css'),
        )
        for (const sheet of styleSheets) {
          if (sheet.type !== 'asset') continue
          const link = new RegExp(`<link rel="stylesheet"[^>]*href="/${sheet.fileName}"[^>]*>`)
          if (!link.test(html)) this.error(`index.html does not link ${sheet.fileName}`)
          if (String(sheet.source).includes('</style')) this.error(`${sheet.fileName} would end its <style> early`)
          html = html.replace(link, () => `<style>${String(sheet.source)}</style>`)
          delete bundle![sheet.fileName]
        }
        return html
      },
    },
  }
}

export default defineConfig(({ command }) => ({
  root: 'page',
  define: accountServiceDefines(command),
  plugins: [react(), tailwindcss(), generatedAssetsPlugin(), loadingScreenPlugin(), inlineStyleSheetPlugin()],
  build: { outDir: '../dist', emptyOutDir: true },
  resolve: { alias: engineAlias },
  test: {
    root: '.',
    include: ['page/**/*.test.ts'],
    // Suites load the real engine and book before their tests, and some tests load them again;
    // a busy machine needs the room.
    hookTimeout: 60_000,
    testTimeout: 30_000,
  },
}))
