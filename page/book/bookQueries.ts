// Where the book is and the statements that read it. Each answers in a single row: handing over a
// row's values costs sql.js far more than finding the row costs SQLite, so the book's 59,000 rows
// are read as a few long texts.
import openingsColumns from '../../engine/book/columns/openings_columns.json'

export const bookPath = '/openings.db'

// The columns of the lines table come from the book's one column list, shared with the builder.
export const lineColumns = openingsColumns.filter((column) => column.read).map((column) => column.name)

/** One JSON array of every line, each an array of the line's columns. */
export const linesQuery = `SELECT json_group_array(json_array(${lineColumns.join(', ')})) FROM openings`

/**
 * Three lists with one entry per position, from the same rows in the same order: the line ids and
 * the plies as JSON arrays, the keys one per line of text.
 */
export const positionsQuery =
  'SELECT json_group_array(opening_id), json_group_array(ply), group_concat(epd, char(10)) FROM opening_positions'
