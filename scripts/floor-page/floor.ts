// The floor that the trainer's start-up is measured against: the same book fetched, the same
// sql.js module started and the same two statements stepped through, and nothing else.
import initSqlJs from 'sql.js'
import sqlWasmUrl from 'sql.js/dist/sql-wasm.wasm?url'
import { bookPath, linesQuery, positionsQuery } from '../../page/book/bookQueries'

async function fetchBook(): Promise<Uint8Array> {
  const response = await fetch(bookPath)
  if (!response.ok) throw new Error(`${bookPath}: HTTP ${response.status}`)
  return new Uint8Array(await response.arrayBuffer())
}

const status = document.getElementById('status')!
try {
  const [sqlite, bytes] = await Promise.all([initSqlJs({ locateFile: () => sqlWasmUrl }), fetchBook()])
  const database = new sqlite.Database(bytes)
  for (const sql of [positionsQuery, linesQuery]) {
    const statement = database.prepare(sql)
    while (statement.step()) statement.get()
    statement.free()
  }
  database.close()
  performance.mark('floor: ready')
  status.textContent = 'Ready'
  document.body.dataset.ready = 'true'
} catch (error) {
  status.textContent = `Failed: ${String(error)}`
  document.body.dataset.ready = 'failed'
}
