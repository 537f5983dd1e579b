// Where the book is and the two statements that read it, shared with the benchmark's floor page.
import openingsColumns from '../../engine/book/columns/openings_columns.json'

export const bookPath = '/openings.db'

export const positionsQuery = 'SELECT opening_id, ply, epd FROM opening_positions ORDER BY opening_id, ply'
// The columns of the lines table come from the book's one column list, shared with the builder.
export const lineColumns = openingsColumns.filter((column) => column.read).map((column) => column.name)
export const linesQuery = `SELECT ${lineColumns.join(', ')} FROM openings`
