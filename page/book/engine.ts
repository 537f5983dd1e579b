import createEngineModule, { type EngineExports } from '@engine/vevuru_engine.js'
import engineWasmUrl from '@engine/vevuru_engine.wasm?url'
import { engineAnswers, layoutAnswer, type EngineAnswer, type EngineRefusal, type LayoutAnswer } from './engineAnswers'

/** Where the module's WebAssembly comes from: its URL in the page, its bytes in Node. */
export type EngineSource = { readonly wasmUrl: string } | { readonly wasmBinary: Uint8Array }

/** The calls the module exports. */
export type EngineFunction = {
  [K in keyof EngineExports]: K extends `_vevuru_${string}` ? K : never
}[keyof EngineExports]

/**
 * A request in the compact layout of the book calls: 32-bit words, then texts, each ended by a
 * NUL ("\0"), written into the module's memory as one block.
 */
export interface EngineLayout {
  readonly words: ArrayLike<number>
  /** Written one after the other; see nulTerminated. */
  readonly texts: readonly string[]
}

/** The texts as one string for a layout, each followed by its NUL. */
export function nulTerminated(texts: readonly string[]): string {
  return texts.length === 0 ? '' : `${texts.join('\0')}\0`
}

export type EngineArgument = string | number | EngineLayout

let engine: EngineExports | null = null
let pending: Promise<void> | null = null
const encoder = new TextEncoder()
const decoder = new TextDecoder()
const wordSize = 4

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
 * One crossing: passes each string as UTF-8 and each layout as its block (pointer and byte length
 * both), each integer as it is, and returns the answer: the call's result, or a refusal
 * { error: { kind, message } }. A layout answer's words stay valid until the next call.
 */
export function callEngine<N extends EngineFunction>(name: N, ...args: readonly EngineArgument[]): EngineAnswer<N> {
  if (!engine) throw new Error('The engine module is not loaded yet: await loadEngine() first.')
  const module = engine
  const allocated: number[] = []
  const place = (allocation: [number, number]) => {
    allocated.push(allocation[0])
    return allocation
  }
  try {
    const values = args.flatMap((arg) => {
      if (typeof arg === 'number') return [arg]
      return place(typeof arg === 'string' ? writeText(module, arg) : writeLayout(module, arg))
    })
    const answer = module[name](...values)
    if (engineAnswers[name] === layoutAnswer) return readLayout(module, answer) as EngineAnswer<N>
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

function writeText(module: EngineExports, text: string): [number, number] {
  const bytes = encoder.encode(text)
  const pointer = module._malloc(Math.max(1, bytes.length))
  module.HEAPU8.set(bytes, pointer)
  return [pointer, bytes.length]
}

/**
 * Writes the layout's block. Texts are encoded in place: room for one byte per UTF-16 unit, which
 * ASCII texts (the moves and keys of a book) fill exactly; any text needing more is written again
 * with room for the widest encoding.
 */
function writeLayout(module: EngineExports, layout: EngineLayout): [number, number] {
  const textStart = wordSize * (1 + layout.words.length)
  const units = layout.texts.reduce((sum, text) => sum + text.length, 0)
  for (const bytesPerUnit of [1, 3]) {
    const capacity = textStart + units * bytesPerUnit
    const pointer = module._malloc(Math.max(1, capacity))
    const heap = module.HEAPU8
    let end = pointer + textStart
    const fits = layout.texts.every((text) => {
      const { read, written } = encoder.encodeInto(text, heap.subarray(end, pointer + capacity))
      end += written
      return read === text.length
    })
    if (fits) {
      module.HEAP32[pointer / wordSize] = layout.words.length
      module.HEAP32.set(layout.words, pointer / wordSize + 1)
      return [pointer, end - pointer]
    }
    module._free(pointer)
  }
  throw new Error('A text of the layout did not fit its widest encoding')
}

/** The status word, the numbers of words and text bytes, the words, then the NUL-ended texts. */
function readLayout(module: EngineExports, pointer: number): LayoutAnswer | EngineRefusal {
  const heap32 = module.HEAP32
  const at = pointer / wordSize
  const [status, wordCount, textBytes] = [heap32[at]!, heap32[at + 1]!, heap32[at + 2]!]
  const textStart = pointer + wordSize * (3 + wordCount)
  const texts =
    textBytes === 0 ? [] : decoder.decode(module.HEAPU8.subarray(textStart, textStart + textBytes - 1)).split('\0')
  if (status !== 0) return JSON.parse(texts[0]!) as EngineRefusal
  return { words: heap32.subarray(at + 3, at + 3 + wordCount), texts }
}
