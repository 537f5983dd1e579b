import createEngineModule, { type EngineExports } from '@engine/vevuru_engine.js'
import engineWasmUrl from '@engine/vevuru_engine.wasm?url'
import type { EngineAnswer, EngineRefusal } from './engineAnswers'

/** Where the module's WebAssembly comes from: its URL in the page, its bytes in Node. */
export type EngineSource = { readonly wasmUrl: string } | { readonly wasmBinary: Uint8Array }

/** The calls the module exports. */
export type EngineFunction = {
  [K in keyof EngineExports]: K extends `_vevuru_${string}` ? K : never
}[keyof EngineExports]

let engine: EngineExports | null = null
let pending: Promise<void> | null = null
const encoder = new TextEncoder()
const decoder = new TextDecoder()

/**
 * Loads the engine module once; later calls return at once. Every chess and book call of the page
 * needs it loaded. A failed load can be tried again.
 */
export function loadEngine(source: EngineSource = { wasmUrl: engineWasmUrl }): Promise<void> {
  if (engine) return Promise.resolve()
  pending ??= createEngineModule(
    'wasmBinary' in source ? { wasmBinary: source.wasmBinary } : { locateFile: () => source.wasmUrl },
  )
    .then((module) => {
      engine = module
    })
    .finally(() => {
      pending = null
    })
  return pending
}

export function isEngineLoaded(): boolean {
  return engine !== null
}

/**
 * One crossing: passes each string as UTF-8 (pointer and byte length) and each integer as it is,
 * and returns the parsed answer: the call's result, or a refusal { error: { kind, message } }.
 */
export function callEngine<N extends EngineFunction>(name: N, ...args: readonly (string | number)[]): EngineAnswer<N> {
  if (!engine) throw new Error('The engine module is not loaded yet: await loadEngine() first.')
  const module = engine
  const allocated: number[] = []
  try {
    const values = args.flatMap((arg) => {
      if (typeof arg === 'number') return [arg]
      const bytes = encoder.encode(arg)
      const pointer = module._malloc(Math.max(1, bytes.length))
      allocated.push(pointer)
      module.HEAPU8.set(bytes, pointer)
      return [pointer, bytes.length]
    })
    const answer = module[name](...values)
    const heap = module.HEAPU8
    return JSON.parse(decoder.decode(heap.subarray(answer, heap.indexOf(0, answer))))
  } finally {
    for (const pointer of allocated) module._free(pointer)
  }
}

/** The answer is a refusal, not a result. */
export function isFailure<T extends object>(answer: T | EngineRefusal): answer is EngineRefusal {
  return 'error' in answer
}
