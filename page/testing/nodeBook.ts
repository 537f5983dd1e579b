// The real book and the real engine for tests that run in Node, where the page's own origin does
// not exist: the files come from the build folders instead.
import { readFile } from 'node:fs/promises'
import { createRequire } from 'node:module'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { loadEngine, openOpeningRepository, type BookSources, type OpeningRepository } from '../book'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))

/** The SQLite engine from node_modules and a fetch that answers page paths from a folder. */
export function folderSources(folder: string): BookSources {
  return {
    sqlWasm: createRequire(import.meta.url).resolve('sql.js/dist/sql-wasm.wasm'),
    fetch: async (pagePath) => new Response(await readFile(path.join(folder, pagePath))),
  }
}

/** The generated book, data/openings.db. */
export const builtBookSources = folderSources(path.join(repoRoot, 'data'))

export function openBuiltBook(): Promise<OpeningRepository> {
  return openOpeningRepository(builtBookSources)
}

/** The engine module's bytes from the WebAssembly build folder (WASM_DIR, as the page build uses). */
export async function builtEngineBinary(): Promise<Uint8Array> {
  const wasmDir = path.resolve(repoRoot, process.env.WASM_DIR ?? 'build/wasm', 'engine/wasm')
  return readFile(path.join(wasmDir, 'vevuru_engine.wasm'))
}

/** The page's engine façade on the built module. */
export async function loadBuiltEngine(): Promise<void> {
  await loadEngine({ wasmBinary: await builtEngineBinary() })
}
