import type { BookIndex, OpeningLine } from '../book'
import type { FavoriteVariationTarget } from './records'

/**
 * What starring a variation line saves: the line with its opening, which is the family's root
 * line whenever the family has one, else the line's parent, else the line itself.
 */
export function variationTarget(line: OpeningLine, book: BookIndex | null): FavoriteVariationTarget {
  const opening =
    book?.byFamilyRoot.get(line.family) ?? (line.parentId !== null ? book?.byId.get(line.parentId) : undefined)
  return {
    openingId: opening?.id ?? line.id,
    variationId: line.id,
    openingName: opening?.name ?? line.family,
    variationName: line.variation ?? line.name,
    eco: line.eco,
  }
}
