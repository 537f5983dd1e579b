#!/usr/bin/env node
// The engine module in Node, through the page's own façade: building the book index from the real
// book (one crossing with every line) and classifying positions (one crossing per call), plus
// the module's size as the page ships it.
//
//   node scripts/bench-engine.mjs        (WASM_DIR selects the module build, default build/wasm)
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { brotliCompressSync, constants, gzipSync } from 'node:zlib'
import { createServer } from 'vite'

const wasmDir = path.resolve(process.env.WASM_DIR ?? 'build/wasm', 'engine/wasm')
// The page's façade, written in TypeScript, loaded into one module graph (one engine instance)
// with the page build's alias for the module folder.
const vite = await createServer({
  configFile: false,
  logLevel: 'silent',
  server: { middlewareMode: true, hmr: false, ws: false },
  resolve: { alias: { '@engine': wasmDir } },
})
const load = (file) => vite.ssrLoadModule(path.resolve(file))
const { loadBuiltEngine, openBuiltBook } = await load('page/testing/nodeBook.ts')
const { buildBookIndex } = await load('page/book/bookIndex.ts')
const { classifyPosition } = await load('page/book/classifier.ts')
const { replayLine } = await load('page/book/chess.ts')

await loadBuiltEngine()
const lines = await (await openBuiltBook()).loadAllLines()

// Median over batches of the mean time per call, in milliseconds.
function measure(label, calls, batches, run) {
  const means = []
  for (let batch = 0; batch < batches; batch += 1) {
    const start = performance.now()
    for (let call = 0; call < calls; call += 1) run()
    means.push((performance.now() - start) / calls)
  }
  means.sort((a, b) => a - b)
  const shown = (ms) => (ms < 1 ? `${(ms * 1000).toFixed(1)} µs` : `${ms.toFixed(2)} ms`)
  const median = means[Math.floor(means.length / 2)]
  console.log(`${label.padEnd(52)} median ${shown(median).padStart(10)}   min ${shown(means[0]).padStart(10)}`)
}

const inputOf = (san) => {
  const replay = replayLine(san, san.length - 1)
  return {
    sanHistory: replay.sanHistory,
    uciHistory: replay.uciHistory,
    epdHistory: replay.epdHistory,
    selectedOpeningId: null,
    selectedVariationId: null,
  }
}

console.log(`Engine module in Node ${process.version}, book of ${lines.length} lines`)
measure('buildBookIndex (ranks, JSON, load into the engine)', 1, 15, () => buildBookIndex(lines))
const book = buildBookIndex(lines)
const start = inputOf([])
const tenPlies = inputOf(['e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4', 'Nf6', 'Nc3', 'a6'])
measure('classifyPosition, start position', 200, 15, () => classifyPosition(start, book))
measure('classifyPosition, after ten plies', 2000, 15, () => classifyPosition(tenPlies, book))
measure('replayLine, ten plies', 2000, 15, () => replayLine(tenPlies.sanHistory, 9))

for (const file of ['vevuru_engine.wasm', 'vevuru_engine.js']) {
  const bytes = readFileSync(path.join(wasmDir, file))
  const gzip = gzipSync(bytes, { level: 9 }).length
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length
  const kib = (n) => `${(n / 1024).toFixed(1)} KiB`
  console.log(`${file.padEnd(20)} raw ${kib(bytes.length).padStart(10)}   gzip ${kib(gzip).padStart(9)}   brotli ${kib(brotli).padStart(9)}`)
}
await vite.close()
