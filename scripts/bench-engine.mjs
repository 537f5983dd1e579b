#!/usr/bin/env node
// The engine module in Node, through the page's own façade: building the book index from the real
// book (one crossing with every line) and classifying positions (one crossing per call), plus
// the module's size as the page ships it. Side by side in the same run: the index build against
// reading the lines with sql.js, and classification through the module against the native
// engine (engine/bench/book).
//
//   node scripts/bench-engine.mjs        (WASM_DIR selects the module build, default build/wasm;
//                                         NATIVE_DIR the native build, default build/native)
import { execFileSync } from 'node:child_process'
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

const shown = (ms) => (ms < 1 ? `${(ms * 1000).toFixed(1)} µs` : `${ms.toFixed(2)} ms`)
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

// The mean time per call of each batch, in milliseconds.
function batchMeans(calls, batches, run) {
  const means = []
  for (let batch = 0; batch < batches; batch += 1) {
    const start = performance.now()
    for (let call = 0; call < calls; call += 1) run()
    means.push((performance.now() - start) / calls)
  }
  return means
}

// Prints the median and the least of the means; the median is returned.
function report(label, means) {
  const middle = median(means)
  console.log(`${label.padEnd(52)} median ${shown(middle).padStart(10)}   min ${shown(Math.min(...means)).padStart(10)}`)
  return middle
}

const ratio = (label, value, goal) =>
  console.log(`${label.padEnd(52)} ${value.toFixed(2)}×  (goal ≤ ${goal}×)`)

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

// Each sample reads the book with sql.js (the repository's own "book: read lines" measure), then
// builds the index from the lines it read.
const reads = []
const builds = []
for (let sample = 0; sample < 15; sample += 1) {
  performance.clearMeasures('book: read lines')
  const read = await (await openBuiltBook()).loadAllLines()
  reads.push(performance.getEntriesByName('book: read lines')[0].duration)
  const start = performance.now()
  buildBookIndex(read)
  builds.push(performance.now() - start)
}
console.log(`${'read the lines with sql.js (book: read lines)'.padEnd(52)} median ${shown(median(reads)).padStart(10)}`)
console.log(`${'buildBookIndex (ranks, layout, load into the engine)'.padEnd(52)} median ${shown(median(builds)).padStart(10)}`)
ratio('buildBookIndex / reading the lines', median(builds) / median(reads), 0.15)

const book = buildBookIndex(lines)
const start = inputOf([])
const tenPlies = inputOf(['e4', 'c5', 'Nf3', 'd6', 'd4', 'cxd4', 'Nxd4', 'Nf6', 'Nc3', 'a6'])
// The same two classifications in the native engine, as its benchmark measures them, in ms.
const nativeBench = path.resolve(process.env.NATIVE_DIR ?? 'build/native', 'engine/bench/book/book_bench')
function nativeClassifications() {
  const { benchmarks } = JSON.parse(
    execFileSync(nativeBench, ['--benchmark_filter=Classify', '--benchmark_format=json'], { encoding: 'utf8' }),
  )
  const ms = (name) => {
    const run = benchmarks.find((benchmark) => benchmark.name === name)
    return run.real_time * { ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit]
  }
  return { start: ms('BM_ClassifyStartPosition'), ten: ms('BM_ClassifyAfterTenPlies') }
}

// The module and the native engine take turns, round after round, so that a slower spell of the
// machine falls on both alike.
const classifications = { moduleStart: [], moduleTen: [], nativeStart: [], nativeTen: [] }
for (let round = 0; round < 5; round += 1) {
  classifications.moduleStart.push(...batchMeans(2000, 3, () => classifyPosition(start, book)))
  classifications.moduleTen.push(...batchMeans(2000, 3, () => classifyPosition(tenPlies, book)))
  const native = nativeClassifications()
  classifications.nativeStart.push(native.start)
  classifications.nativeTen.push(native.ten)
}
const moduleStart = report('classifyPosition, start position', classifications.moduleStart)
const moduleTen = report('classifyPosition, after ten plies', classifications.moduleTen)
report('replayLine, ten plies', batchMeans(2000, 15, () => replayLine(tenPlies.sanHistory, 9)))
const nativeStart = report('native classifyPosition, start position', classifications.nativeStart)
const nativeTen = report('native classifyPosition, after ten plies', classifications.nativeTen)
ratio('module / native, start position', moduleStart / nativeStart, 1.5)
ratio('module / native, after ten plies', moduleTen / nativeTen, 3)

for (const file of ['vevuru_engine.wasm', 'vevuru_engine.js']) {
  const bytes = readFileSync(path.join(wasmDir, file))
  const gzip = gzipSync(bytes, { level: 9 }).length
  const brotli = brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length
  const kib = (n) => `${(n / 1024).toFixed(1)} KiB`
  console.log(`${file.padEnd(20)} raw ${kib(bytes.length).padStart(10)}   gzip ${kib(gzip).padStart(9)}   brotli ${kib(brotli).padStart(9)}`)
}
await vite.close()
