import createEngineModule, { type EngineExports } from '@engine/vevuru_engine.js'
import engineWasmUrl from '@engine/vevuru_engine.wasm?url'
import {
  engineAnswers,
  layoutAnswer,
  wordsAnswer,
  type EngineAnswer,
  type EngineRefusal,
  type LayoutAnswer,
  type WordsAnswer,
} from './engineAnswers'

/** Where the module's WebAssembly comes from: its URL in the page, its bytes in Node. */
export type EngineSource = { readonly wasmUrl: string } | { readonly wasmBinary: Uint8Array }

/** The calls the module exports. */
export type EngineFunction = {
  [K in keyof EngineExports]: K extends `_vevuru_${string}` ? K : never
}[keyof EngineExports]

/**
 * A request in the compact layout of the book calls: 32-bit words, then texts as UTF-8, each ended
 * by a NUL byte, written into the module's memory as one block.
 */
export interface EngineLayout {
  readonly words: ArrayLike<number>
  /** In order; a list stands for its texts, so that callers hand over lists they hold already. */
  readonly texts: readonly (string | readonly string[])[]
}

export type EngineArgument = string | number | EngineLayout

let engine: EngineExports | null = null
let pending: Promise<void> | null = null
const encoder = new TextEncoder()
const decoder = new TextDecoder()
const wordSize = 4
// An answer's status, numbers of words and of text bytes.
const headerWords = 3
// From this many UTF-16 units on, a list's texts are encoded together (see writeTexts).
const longText = 16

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
 * { error: { kind, message } }. An answer's words stay valid until the next call.
 */
export function callEngine<N extends EngineFunction>(name: N, ...args: readonly EngineArgument[]): EngineAnswer<N> {
  if (!engine) throw new Error('The engine module is not loaded yet: await loadEngine() first.')
  const module = engine
  // Plain loops: this runs for every move played, and its own cost is most of a classification's.
  const values: number[] = []
  const allocated: number[] = []
  try {
    for (const arg of args) {
      if (typeof arg === 'number') {
        values.push(arg)
        continue
      }
      const [pointer, length] = typeof arg === 'string' ? writeText(module, arg) : writeLayout(module, arg)
      allocated.push(pointer)
      values.push(pointer, length)
    }
    const answer = module[name](...values)
    const shape = engineAnswers[name]
    if (shape === wordsAnswer) return readWords(module, answer) as EngineAnswer<N>
    if (shape === layoutAnswer) return readLayout(module, answer) as EngineAnswer<N>
    const heap = module.HEAPU8
    return JSON.parse(decoder.decode(heap.subarray(answer, heap.indexOf(0, answer))))
  } finally {
    for (let k = 0; k < allocated.length; k += 1) module._free(allocated[k]!)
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
 * Writes the layout's block. The room is one byte per UTF-16 unit and NUL, which ASCII texts (the
 * moves and keys of a book) fill exactly, and a sixteenth more for the few beyond ASCII; a layout
 * needing more is written again with room for the widest encoding.
 */
function writeLayout(module: EngineExports, { words, texts }: EngineLayout): [number, number] {
  const textStart = wordSize * (1 + words.length)
  let units = 0
  for (const entry of texts) {
    if (typeof entry === 'string') units += entry.length + 1
    else for (const text of entry) units += text.length + 1
  }
  for (const room of [units + Math.ceil(units / 16), 3 * units]) {
    const capacity = textStart + room
    const pointer = module._malloc(Math.max(1, capacity))
    const end = writeTexts(module.HEAPU8, pointer + textStart, pointer + capacity, texts)
    if (end !== null) {
      module.HEAP32[pointer / wordSize] = words.length
      module.HEAP32.set(words, pointer / wordSize + 1)
      return [pointer, end - pointer]
    }
    module._free(pointer)
  }
  throw new Error('The texts of a layout did not fit their widest encoding')
}

/**
 * Where the texts end, or null when they do not fit before `limit`. Short ASCII texts are copied
 * unit by unit, which for a book's many moves costs far less than a call of the encoder for each;
 * a text beyond ASCII goes through the encoder. A list of long texts (a line's position keys) is
 * joined and encoded in one call: reading long texts unit by unit costs several times more. Plain
 * loops without closures, since every classification writes its request here.
 */
function writeTexts(heap: Uint8Array, start: number, limit: number, texts: EngineLayout['texts']): number | null {
  let at = start
  for (let e = 0; e < texts.length && at >= 0; e += 1) {
    const entry = texts[e]!
    if (typeof entry === 'string') {
      at = writeTextAt(heap, at, limit, entry)
    } else if (entry.length > 0 && entry[0]!.length >= longText) {
      let joined = ''
      for (let k = 0; k < entry.length; k += 1) joined += entry[k]! + '\0'
      at = encodeAt(heap, at, limit, joined)
    } else {
      for (let k = 0; k < entry.length && at >= 0; k += 1) at = writeTextAt(heap, at, limit, entry[k]!)
    }
  }
  return at < 0 ? null : at
}

/** Where the text ends once encoded at `at`, or -1 when it does not fit before `limit`. */
function encodeAt(heap: Uint8Array, at: number, limit: number, text: string): number {
  const { read, written } = encoder.encodeInto(text, heap.subarray(at, limit))
  return read === text.length ? at + written : -1
}

/** Where the text and its NUL end once written at `at`, or -1 when they do not fit before `limit`. */
function writeTextAt(heap: Uint8Array, at: number, limit: number, text: string): number {
  const length = text.length
  let k = 0
  if (at + length < limit) {
    for (; k < length; k += 1) {
      const unit = text.charCodeAt(k)
      if (unit > 0x7f) break
      heap[at + k] = unit
    }
  }
  const end = k === length ? at + length : encodeAt(heap, at, limit, text)
  if (end < 0 || end >= limit) return -1
  heap[end] = 0
  return end + 1
}

/** A refusal's one text, the JSON refusal; null for a result. */
function refusalAt(module: EngineExports, pointer: number): EngineRefusal | null {
  const heap32 = module.HEAP32
  const at = pointer / wordSize
  if (heap32[at] === 0) return null
  const textStart = pointer + wordSize * (headerWords + heap32[at + 1]!)
  return JSON.parse(decoder.decode(module.HEAPU8.subarray(textStart, textStart + heap32[at + 2]! - 1))) as EngineRefusal
}

/** The status word, the numbers of words and text bytes, the words, then the NUL-ended texts. */
function readLayout(module: EngineExports, pointer: number): LayoutAnswer | EngineRefusal {
  const refusal = refusalAt(module, pointer)
  if (refusal) return refusal
  const heap32 = module.HEAP32
  const at = pointer / wordSize
  const wordCount = heap32[at + 1]!
  const textBytes = heap32[at + 2]!
  const textStart = pointer + wordSize * (headerWords + wordCount)
  const texts =
    textBytes === 0 ? [] : decoder.decode(module.HEAPU8.subarray(textStart, textStart + textBytes - 1)).split('\0')
  return { words: heap32.subarray(at + headerWords, at + headerWords + wordCount), texts }
}

/** A layout answer of words only, read where they are. */
function readWords(module: EngineExports, pointer: number): WordsAnswer | EngineRefusal {
  return refusalAt(module, pointer) ?? { words: module.HEAP32, start: pointer / wordSize + headerWords }
}
