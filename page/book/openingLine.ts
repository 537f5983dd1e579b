/** One named line of the opening book; built once at load and shared by reference, never changed. */
export interface OpeningLine {
  readonly id: number
  readonly eco: string
  readonly family: string
  readonly name: string
  /** The variation path ("Dragon Variation, Classical Variation"); null for a family-level line. */
  readonly variation: string | null
  readonly aliases: readonly string[]
  /** The moves from the standard start position. */
  readonly san: readonly string[]
  readonly uci: readonly string[]
  /** The position key after ply k at index k − 1; empty when the book holds no positions for it. */
  readonly epdPerPly: readonly string[]
  readonly parentId: number | null
  readonly source: string
  readonly plyCount: number
  readonly isMainLine: boolean
}
