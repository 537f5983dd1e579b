import type { OpeningLine } from '../book'
import { bookMoveAt, isSideToMove, unplayableLineText, unplayableMoveText, type Side } from './lines'
import type { PracticeGame } from './PracticeGame'

/** The wait before the book answers the user's move. */
export const practiceReplyDelayMs = 550

/** What a screen shows of its drill. */
export interface DrillState {
  readonly mistakePending: boolean
  readonly hadMistake: boolean
  /** The pass has reached the line's last ply. */
  readonly passEnded: boolean
  /** Why the line cannot be drilled, naming it; the drill stands still while this is set. */
  readonly lineFault: string | null
}

export const idleDrill: DrillState = { mistakePending: false, hadMistake: false, passEnded: false, lineFault: null }

/**
 * The user plays one side of a book line from the start position; the book answers for the other
 * side after `practiceReplyDelayMs`, and a move that is not the book move is caught at once and
 * stays on the board until it is taken back.
 */
export class BookDrill {
  private line: OpeningLine | null = null
  private side: Side = 'white'
  private running = false
  private state: DrillState = idleDrill

  constructor(
    private readonly game: PracticeGame,
    private readonly onChange: (state: DrillState) => void,
    private readonly onPassEnd: () => void,
  ) {}

  /** Starts a pass of `line` with the user on `side`; a new run also forgets earlier mistakes. */
  start(line: OpeningLine, side: Side, newRun: boolean): void {
    this.line = line
    this.side = side
    this.running = true
    this.game.setOrientation(side)
    this.game.reset()
    this.update({
      mistakePending: false,
      hadMistake: newRun ? false : this.state.hadMistake,
      passEnded: false,
      lineFault: unplayableLineText(line),
    })
    this.applyReplyRule()
  }

  /** Ends the drill: nothing is scheduled or accepted until the next `start`. */
  stop(): void {
    this.running = false
    this.line = null
    this.game.cancelAutoplay()
    this.update(idleDrill)
  }

  get userToMove(): boolean {
    return this.acceptsPlay() && isSideToMove(this.game.ply, this.side)
  }

  /** A piece dropped by the user: true keeps the move on the board, false sends the piece back. */
  drop(from: string, to: string): boolean {
    const line = this.line
    if (!line || !this.userToMove) return false
    const expected = bookMoveAt(line, this.game.ply)
    const played = this.game.tryUserMove(from, to, 'q')
    if (played === null) return false
    if (played !== expected) this.update({ mistakePending: true, hadMistake: true })
    this.applyReplyRule()
    return true
  }

  /** "Undo": cancels a pending reply and takes back one ply. */
  undo(): void {
    if (!this.acceptsPlay()) return
    this.game.undo()
    this.applyReplyRule()
  }

  /** "Undo and Try Again": takes back the wrong move, so that the user is to move again. */
  retry(): void {
    if (!this.state.mistakePending) return
    this.game.undo()
    this.update({ mistakePending: false })
    this.applyReplyRule()
  }

  private acceptsPlay(): boolean {
    const { mistakePending, passEnded, lineFault } = this.state
    return this.running && this.line !== null && !mistakePending && !passEnded && lineFault === null
  }

  private applyReplyRule(): void {
    const line = this.line
    if (!line || !this.acceptsPlay()) return
    const ply = this.game.ply
    if (ply >= line.plyCount) {
      this.update({ passEnded: true })
      this.onPassEnd()
      return
    }
    if (isSideToMove(ply, this.side)) return
    const move = bookMoveAt(line, ply)
    if (move === null) return
    void this.game.autoplay(move, practiceReplyDelayMs).then((played) => {
      if (played) this.applyReplyRule()
      else this.update({ lineFault: unplayableMoveText(line, ply) })
    })
  }

  private update(changes: Partial<DrillState>): void {
    this.state = { ...this.state, ...changes }
    this.onChange(this.state)
  }
}
