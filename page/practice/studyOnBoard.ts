import { bookStore } from '../board'
import { practiceStore } from './practiceStore'

/** Plays the line out on the main board (without waiting for the replay) and closes the dialog. */
export function studyOnBoard(lineId: number): void {
  void bookStore.getState().loadOpeningById(lineId)
  practiceStore.getState().closePractice()
}
