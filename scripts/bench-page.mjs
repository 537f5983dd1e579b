#!/usr/bin/env node
// Start-up of the built page (dist/) in headless Chromium: the time from navigation until the
// opening book is loaded (the main store's status "ready"), split into the steps of the load,
// and the page's memory once it is loaded. Each run is a fresh page in a fresh browser context.
//
//   node scripts/bench-page.mjs [runs]      (default 15)
import { existsSync } from 'node:fs'
import path from 'node:path'
import { runnerImport } from 'vite'

const runs = Number(process.argv[2] ?? 15)
const dist = path.resolve('dist')
if (!existsSync(path.join(dist, 'index.html'))) throw new Error('dist/ is not built: run `make page` first.')

// The browser tests' own server and browser launch, written in TypeScript.
const load = async (file) => (await runnerImport(path.resolve(file), { configFile: false })).module
const { serveStatic } = await load('tests/e2e/page/support/staticServer.ts')
const { launchChromium } = await load('tests/e2e/page/support/browser.ts')

const server = await serveStatic(dist)
const browser = await launchChromium()
const samples = []
try {
  for (let run = 0; run < runs; run += 1) {
    const context = await browser.newContext()
    const page = await context.newPage()
    await page.goto(server.origin)
    await page.getByRole('region', { name: 'Opening explorer' }).waitFor()
    const measures = await page.evaluate(() =>
      Object.fromEntries(
        performance
          .getEntriesByType('measure')
          .filter((entry) => entry.name.startsWith('book: '))
          .map((entry) => [entry.name.slice('book: '.length), { start: entry.startTime, duration: entry.duration }]),
      ),
    )
    const cdp = await context.newCDPSession(page)
    await cdp.send('HeapProfiler.collectGarbage')
    const heap = await cdp.send('Runtime.getHeapUsage')
    samples.push({ measures, heap })
    await context.close()
  }
} finally {
  await browser.close()
  await server.close()
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}
const row = (label, values, unit) =>
  console.log(`${label.padEnd(44)} median ${median(values).toFixed(1).padStart(7)} ${unit}   min ${Math.min(...values).toFixed(1).padStart(7)} ${unit}`)
const duration = (name) => samples.map((sample) => sample.measures[name].duration)
const mib = (bytes) => bytes / 2 ** 20

console.log(`Page start-up in headless Chromium, ${runs} runs (times in ms from navigation start)`)
row('navigation -> status "ready"', samples.map((s) => s.measures.load.start + s.measures.load.duration), 'ms')
row('  navigation -> book load starts', samples.map((s) => s.measures.load.start), 'ms')
row('  book load (all steps)', duration('load'), 'ms')
row('    SQLite start (sql.js module)', duration('start SQLite'), 'ms')
row('    fetch /openings.db (alongside)', duration('fetch'), 'ms')
row('    open + the two statements + mapping', duration('read lines'), 'ms')
row('    engine module start (alongside)', duration('start engine'), 'ms')
row('    lines to the engine + index', duration('index'), 'ms')
row('JS heap used after load and GC', samples.map((s) => mib(s.heap.usedSize)), 'MiB')
row('array buffers outside the JS heap', samples.map((s) => mib(s.heap.backingStorageSize ?? 0)), 'MiB')
