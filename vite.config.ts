import { readFileSync } from 'node:fs'
import path from 'node:path'
import { compile, optimize } from '@tailwindcss/node'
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
 * marker, with the styles of its own classes beside it. The page's whole style sheet comes with
 * the interface's code instead: linked from the HTML, it held the first paint back by about half
 * the floor page's time to paint. So the screen paints as soon as the HTML arrives, before any
 * script or WebAssembly is compiled, and React replaces it once the interface and its sheet loaded.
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
      const markup = renderToStaticMarkup(createElement(module.LoadingScreen))
      const styles = await stylesOfClasses(markup)
      return html.replace('</head>', () => `  <style>${styles}</style>\n  </head>`).replace(marker, () => markup)
    },
  }
}

/** The page's style sheet compiled for the classes that `markup` uses and no others. */
async function stylesOfClasses(markup: string): Promise<string> {
  const sheet = path.resolve(import.meta.dirname, 'page/styles.css')
  const compiler = await compile(readFileSync(sheet, 'utf8'), { base: path.dirname(sheet), onDependency: () => {} })
  const classes = [...markup.matchAll(/class="([^"]*)"/g)].flatMap((match) => match[1]!.split(/\s+/))
  const { code } = optimize(compiler.build(classes), { minify: true })
  if (code.includes('</style')) throw new Error('The loading screen\'s styles would end their <style> early')
  return code
}

export default defineConfig(({ command }) => ({
  root: 'page',
  define: accountServiceDefines(command),
  plugins: [react(), tailwindcss(), generatedAssetsPlugin(), loadingScreenPlugin()],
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
