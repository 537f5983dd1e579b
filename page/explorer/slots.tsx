import { createContext, useContext, type ReactNode } from 'react'

/**
 * What other subsystems show inside the explorer, handed in by the page's composition root so
 * that the explorer never imports them.
 */
export interface ExplorerSlots {
  /** At the right end of the header, after the overlay switch. */
  readonly headerControls: ReactNode
  /** The favourite button of an opening, beside its name in the opening card. */
  readonly openingStar: (openingId: number) => ReactNode
  /** The favourite button of a variation line: search results, the variation card, the next-moves rows. */
  readonly variationStar: (variationId: number) => ReactNode
}

export const emptyExplorerSlots: ExplorerSlots = {
  headerControls: null,
  openingStar: () => null,
  variationStar: () => null,
}

const ExplorerSlotsContext = createContext<ExplorerSlots>(emptyExplorerSlots)

/** Fills the explorer's slots for everything inside it. */
export function ExplorerSlotsProvider({ slots, children }: { slots: ExplorerSlots; children: ReactNode }) {
  return <ExplorerSlotsContext value={slots}>{children}</ExplorerSlotsContext>
}

export function useExplorerSlots(): ExplorerSlots {
  return useContext(ExplorerSlotsContext)
}
