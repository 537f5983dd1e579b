import type { BookIndex, OpeningLine } from '../book'

/** The first line of each family, in the given order. */
export function firstLinePerFamily(lines: readonly OpeningLine[]): OpeningLine[] {
  const seen = new Set<string>()
  return lines.filter((line) => !seen.has(line.family) && seen.add(line.family))
}

/** The line that stands for the line's whole opening: its family's root, or the line itself. */
export function familyLevelLine(book: BookIndex | null, line: OpeningLine): OpeningLine {
  return book?.byFamilyRoot.get(line.family) ?? line
}

/** Book lines for ids, in their order; ids the book does not hold are left out. */
export function bookLinesFor(book: BookIndex | null, ids: readonly number[]): OpeningLine[] {
  return ids.flatMap((id) => book?.byId.get(id) ?? [])
}

/** What Blind Mode can drill: a named variation with moves. */
export const isDrillableVariation = (line: OpeningLine) => line.variation !== null && line.plyCount > 0
