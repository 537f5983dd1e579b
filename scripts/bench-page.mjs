#!/usr/bin/env node
// Start-up of the built page (dist/) in headless Chromium, side by side with the floor page
// (build/floor-page/: the same book fetched and read row by row with sql.js, and nothing else).
// Runs alternate between the two, each a fresh page in a fresh browser context, so that a busy
// machine slows both alike: read the ratios. For the page: the time from navigation until the
// opening book is loaded (the main store's status "ready"), split into the steps of the load, and
// its memory once loaded.
//
//   node scripts/bench-page.mjs [runs]      (runs of each page; default 15)
import { existsSync } from 'node:fs'
import path from 'node:path'
import { runnerImport } from 'vite'

const runs = Number(process.argv[2] ?? 15)
if (!Number.isInteger(runs) || runs < 1) throw new Error(`runs must be a positive whole number, not "${process.argv[2]}"`)
const dist = path.resolve('dist')
const floorDist = path.resolve('build/floor-page')
if (!existsSync(path.join(dist, 'index.html'))) throw new Error('dist/ is not built: run `make page` first.')
if (!existsSync(path.join(floorDist, 'index.html'))) throw new Error('build/floor-page/ is not built: run `make floor-page` first.')

// The browser tests' own server and browser launch, written in TypeScript.
const load = async (file) => (await runnerImport(path.resolve(file), { configFile: false })).module
const { serveStatic } = await load('tests/e2e/page/support/staticServer.ts')
const { launchChromium } = await load('tests/e2e/page/support/browser.ts')

/** What both pages report: the first contentful paint and when the book's download began. */
const commonTimes = () => ({
  firstPaint: performance.getEntriesByName('first-contentful-paint')[0]?.startTime ?? NaN,
  bookFetchStart:
    performance.getEntriesByType('resource').find((entry) => new URL(entry.name).pathname === '/openings.db')
      ?.startTime ?? NaN,
})

async function measurePage(context, origin) {
  const page = await context.newPage()
  await page.goto(origin)
  const failure = page.getByRole('alert')
  await page.getByRole('region', { name: 'Opening explorer' }).or(failure).waitFor()
  if (await failure.isVisible()) throw new Error(`The page did not load: ${await failure.innerText()}`)
  const times = await page.evaluate(commonTimes)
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
  return { ...times, ready: measures.load.start + measures.load.duration, measures, heap }
}

async function measureFloor(context, origin) {
  const page = await context.newPage()
  await page.goto(origin)
  await page.waitForFunction(() => document.body.dataset.ready)
  if ((await page.evaluate(() => document.body.dataset.ready)) !== 'true') {
    throw new Error(`The floor page did not load: ${await page.locator('#status').innerText()}`)
  }
  const times = await page.evaluate(commonTimes)
  const { ready, steps } = await page.evaluate(() => ({
    ready: performance.getEntriesByName('floor: ready')[0].startTime,
    steps: Object.fromEntries(
      performance
        .getEntriesByType('measure')
        .filter((entry) => entry.name.startsWith('floor: '))
        .map((entry) => [entry.name.slice('floor: '.length), entry.duration]),
    ),
  }))
  return { ...times, ready, steps }
}

const servers = { page: await serveStatic(dist), floor: await serveStatic(floorDist) }
const browser = await launchChromium()
const samples = { page: [], floor: [] }
try {
  for (let run = 0; run < runs; run += 1) {
    // Who goes first alternates too, so that neither always runs on a browser warmed by the other.
    const order = run % 2 === 0 ? ['floor', 'page'] : ['page', 'floor']
    for (const name of order) {
      const context = await browser.newContext()
      try {
        const measure = name === 'page' ? measurePage : measureFloor
        samples[name].push(await measure(context, servers[name].origin))
      } finally {
        await context.close()
      }
    }
  }
} finally {
  await browser.close()
  await Promise.all(Object.values(servers).map((server) => server.close()))
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.floor(sorted.length / 2)]
}
const figure = (value) => value.toFixed(1).padStart(7)
const row = (label, values, unit) =>
  console.log(`${label.padEnd(44)} median ${figure(median(values))} ${unit}   min ${figure(Math.min(...values))} ${unit}`)
const pageSamples = samples.page
const duration = (name) => pageSamples.map((sample) => sample.measures[name].duration)
const mib = (bytes) => bytes / 2 ** 20

console.log(`Page start-up in headless Chromium, ${runs} runs (times in ms from navigation start)`)
row('navigation -> status "ready"', pageSamples.map((s) => s.ready), 'ms')
row('  navigation -> book load starts', pageSamples.map((s) => s.measures.load.start), 'ms')
row('  book load (all steps)', duration('load'), 'ms')
row('    SQLite start (sql.js module)', duration('start SQLite'), 'ms')
row('    fetch /openings.db (alongside)', duration('fetch'), 'ms')
row('    open the book and read its lines', duration('read lines'), 'ms')
row('    engine module start (alongside)', duration('start engine'), 'ms')
row('    lines to the engine + index', duration('index'), 'ms')
row('JS heap used after load and GC', pageSamples.map((s) => mib(s.heap.usedSize)), 'MiB')
row('array buffers outside the JS heap', pageSamples.map((s) => mib(s.heap.backingStorageSize ?? 0)), 'MiB')

console.log(`\nThe page against the floor page, ${runs} runs each, alternating (medians; goal in brackets)`)
const compare = (label, ours, floor, goal = '') => {
  const [page, bare] = [median(ours), median(floor)]
  console.log(`${label.padEnd(40)} page ${figure(page)} ms   floor ${figure(bare)} ms   ${(page / bare).toFixed(2)}×  ${goal}`)
}
const both = (key) => [pageSamples.map((s) => s[key]), samples.floor.map((s) => s[key])]
const floorStep = (name) => samples.floor.map((s) => s.steps[name])
compare('navigation -> book ready', ...both('ready'), '(≤ 1.15×)')
compare('first contentful paint', ...both('firstPaint'), '(≤ 1.2×)')
compare('navigation -> book fetch starts', ...both('bookFetchStart'))
// The same steps on both pages; the page reads the book in a few long texts, the floor row by row.
for (const [label, step] of [['fetch /openings.db', 'fetch'], ['read the lines with sql.js', 'read lines']]) {
  compare(label, duration(step), floorStep(step))
}
const share = (reads) => `${((median(duration('index')) / median(reads)) * 100).toFixed(0)}%`
console.log(
  `${'index build / sql.js read of the lines'.padEnd(40)} ${share(duration('read lines'))} of the page's read, ` +
    `${share(floorStep('read lines'))} of the floor's  (≤ 15%)`,
)
