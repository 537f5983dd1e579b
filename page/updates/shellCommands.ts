import { shellBridge, type ShellBridge } from '../shell'

/** Whether the page runs inside the desktop shell. */
export function runningInShell(): boolean {
  return shellBridge() !== null
}

function ipc(): ShellBridge {
  const bridge = shellBridge()
  if (!bridge) throw new Error('the desktop shell is not present')
  return bridge
}

/** Sends a command to the shell; rejects with what the shell rejected with. */
export function invokeCommand<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return ipc().invoke(cmd, args) as Promise<T>
}

/** A failed command's value as the sentence shown to the user. */
export function failureText(failure: unknown): string {
  return failure instanceof Error ? failure.message : String(failure)
}

type ChannelPayload = { index: number; message: unknown } | { index: number; end: true }

/**
 * Messages from the shell for one command. They are numbered from 0 and handed on strictly in
 * that order, early ones held back; the callback is released once every message before the end
 * marker has been handed on. A handler that returns a promise has its message, as far as the
 * shell learns, once that settles.
 */
export class ProgressChannel<T> {
  readonly id: number
  private next = 0
  private end: number | undefined
  private readonly early = new Map<number, T>()

  constructor(private readonly onMessage: (message: T) => Promise<void> | void) {
    this.id = ipc().transformCallback((payload) => this.receive(payload as ChannelPayload))
  }

  /** How the channel travels in a command's arguments. */
  get reference(): string {
    return `__CHANNEL__:${this.id}`
  }

  /** Hands on what is now in order; settles once the handler is done with all of it. */
  receive(payload: ChannelPayload): Promise<unknown> {
    if ('end' in payload) this.end = payload.index
    else this.early.set(payload.index, payload.message as T)
    const handled: (Promise<void> | void)[] = []
    while (this.early.has(this.next)) {
      const message = this.early.get(this.next) as T
      this.early.delete(this.next)
      this.next += 1
      handled.push(this.onMessage(message))
    }
    if (this.end !== undefined && this.next >= this.end) ipc().unregisterCallback(this.id)
    return Promise.all(handled)
  }
}
