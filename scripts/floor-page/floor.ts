// The floor that the trainer's start-up is measured against: the same book fetched, the same
// sql.js module started, and the book's two tables read the plain way, row by row with every
// value handed over, and nothing else.
import initSqlJs from 'sql.js'
import sqlWasmUrl from 'sql.js/dist/sql-wasm.wasm?url'
import { bookPath, lineColumns } from '../../page/book/bookQueries'

const statements = [
  'SELECT opening_id, ply, epd FROM opening_positions ORDER BY opening_id, ply',
  `SELECT ${lineColumns.join(', ')} FROM openings`,
]

async function fetchBook(): Promise<Uint8Array> {
  const response = await fetch(bookPath)
  if (!response.ok) throw new Error(`${bookPath}: HTTP ${response.status}`)
  return new Uint8Array(await response.arrayBuffer())
}

const status = document.getElementById('status')!
try {
  // The steps are measured as the page measures its own, for the benchmark to set side by side.
  const begun = performance.now()
  const step = <T>(name: string, work: Promise<T>) =>
    work.finally(() => performance.measure(`floor: ${name}`, { start: begun }))
  const [sqlite, bytes] = await Promise.all([
    step('start SQLite', initSqlJs({ locateFile: () => sqlWasmUrl })),
    step('fetch', fetchBook()),
  ])
  const readStart = performance.now()
  const database = new sqlite.Database(bytes)
  for (const sql of statements) {
    const statement = database.prepare(sql)
    while (statement.step()) statement.get()
    statement.free()
  }
  database.close()
  performance.measure('floor: read lines', { start: readStart })
  performance.mark('floor: ready')
  status.textContent = 'Ready'
  document.body.dataset.ready = 'true'
} catch (error) {
  status.textContent = `Failed: ${String(error)}`
  document.body.dataset.ready = 'failed'
}
