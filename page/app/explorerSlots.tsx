import type { ExplorerSlots } from '../explorer'
import { PracticeButton } from '../practice'
import { UpdatesButton } from '../updates'

/** The controls of other subsystems that the explorer shows; each subsystem fills its own. */
export const explorerSlots: ExplorerSlots = {
  headerControls: (
    <>
      {/* In this order: the practice button, the updates button, the account button. */}
      <PracticeButton />
      <UpdatesButton />
    </>
  ),
  openingStar: () => null,
  variationStar: () => null,
}
