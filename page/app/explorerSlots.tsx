import { AccountButton, FavoriteOpeningButton, FavoriteVariationButton } from '../account'
import { useBookStore } from '../board'
import type { ExplorerSlots } from '../explorer'
import { PracticeButton } from '../practice'
import { UpdatesButton } from '../updates'

/** The favourite button of a book line as an opening: its id, name and ECO code. */
function OpeningStar({ openingId }: { openingId: number }) {
  const line = useBookStore((state) => state.book?.byId.get(openingId))
  return line ? <FavoriteOpeningButton openingId={line.id} openingName={line.name} eco={line.eco} /> : null
}

function VariationStar({ variationId }: { variationId: number }) {
  const line = useBookStore((state) => state.book?.byId.get(variationId))
  return line ? <FavoriteVariationButton line={line} /> : null
}

/** The controls of other subsystems that the explorer shows; each subsystem fills its own. */
export const explorerSlots: ExplorerSlots = {
  headerControls: (
    <>
      {/* In this order: the practice button, the updates button, the account button. */}
      <PracticeButton />
      <UpdatesButton />
      <AccountButton />
    </>
  ),
  openingStar: (openingId) => <OpeningStar openingId={openingId} />,
  variationStar: (variationId) => <VariationStar variationId={variationId} />,
}
