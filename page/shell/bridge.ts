/** The bridge object that the desktop shell's script puts on every page it serves. */
export interface ShellBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
  /** A callback that returns a promise tells the shell that it has its message only once that settles. */
  transformCallback(fn: (payload: unknown) => unknown, once?: boolean): number
  unregisterCallback(id: number): void
}

/**
 * The shell's bridge, on pages that the shell's script marks as its own; null in a plain browser,
 * even one that happens to carry an object of the bridge's name.
 */
export function shellBridge(): ShellBridge | null {
  const page = globalThis as { __VEVURU_SHELL__?: unknown; __VEVURU_IPC__?: ShellBridge }
  const bridge = page.__VEVURU_IPC__
  return page.__VEVURU_SHELL__ && bridge && typeof bridge.invoke === 'function' ? bridge : null
}
