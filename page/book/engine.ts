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
import { layoutFlags, layoutRecords } from './layoutWords'

/** Where the module's WebAssembly comes from: its URL in the page, its bytes in Node. */
export type EngineSource = { readonly wasmUrl: string } | { readonly wasmBinary: Uint8Array }

/** The calls the module exports. */
export type EngineFunction = {
  [K in keyof EngineExports]: K extends `_vevuru_${string}` ? K : never
}[keyof EngineExports]

/**
 * A request in the compact layout of the book calls: 32-bit words, then texts as WTF-8, each ended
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
// The block of the module's memory that every call writes its arguments into. It is kept from call
// to call, so that a call crosses once, and grows when a call needs more.
const noRequest = { pointer: 0, capacity: 0 }
let request = noRequest
// The calls that take the request block, with their one argument at its start: the book keeps it,
// since its lines view the texts in it where they stand, and the next call writes into a new one.
const takesRequest: ReadonlySet<EngineFunction> = new Set(['_vevuru_load_book'])
const encoder = new TextEncoder()
const decoder = new TextDecoder()
const wordSize = 4
const { RequestHeader: requestHeader, AnswerHeader: answerHeader } = layoutRecords
const { AnswerFlag: answerFlag } = layoutFlags
// From this many UTF-16 units on, a text costs less through the encoder than copied unit by unit.
const longText = 32
// The UTF-16 units that one call of the encoder takes at most.
const encodedSlice = 16384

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
 * One crossing: passes each string as WTF-8 and each layout as its block (pointer and byte length
 * both), each integer as it is, and returns the answer: the call's result, or a refusal
 * { error: { kind, message } }. An answer's words stay valid until the next call.
 *
 * WTF-8 is UTF-8 that also carries a lone surrogate as the three bytes of its code unit, so that
 * every string crosses as it is; the module writes one back in its JSON answers as a \u escape.
 */
export function callEngine<N extends EngineFunction>(name: N, ...args: readonly EngineArgument[]): EngineAnswer<N> {
  if (!engine) throw new Error('The engine module is not loaded yet: await loadEngine() first.')
  const module = engine
  const answer = module[name](...writeArguments(module, args))
  if (takesRequest.has(name)) request = noRequest
  const shape = engineAnswers[name]
  if (shape === wordsAnswer) return readWords(module, answer) as EngineAnswer<N>
  if (shape === layoutAnswer) return readLayout(module, answer) as EngineAnswer<N>
  const heap = module.HEAPU8
  return JSON.parse(decoder.decode(heap.subarray(answer, heap.indexOf(0, answer))))
}

/** The answer is a refusal, not a result. */
export function isFailure<T extends object>(answer: T | EngineRefusal): answer is EngineRefusal {
  return 'error' in answer
}

/**
 * Writes the strings and layouts into the request block, one after another, and returns the
 * call's values. When they do not fit, the block is given one byte per UTF-16 unit and NUL of
 * their texts, which ASCII texts (the moves and keys of a book) fill exactly, and a sixteenth more
 * for the few beyond ASCII; texts needing more are written again with room for the widest encoding.
 */
function writeArguments(module: EngineExports, args: readonly EngineArgument[]): number[] {
  const written = writeEach(module, args)
  if (written) return written
  let fixed = 0
  let units = 0
  for (const arg of args) {
    if (typeof arg === 'number') continue
    if (typeof arg === 'string') {
      units += arg.length + 1
      continue
    }
    // The header, the words, and a word's room to start them on a word.
    fixed += wordSize * (requestHeader.size + arg.words.length + 1)
    for (const entry of arg.texts) {
      if (typeof entry === 'string') units += entry.length + 1
      else for (const text of entry) units += text.length + 1
    }
  }
  for (const room of [units + Math.ceil(units / 16), 3 * units]) {
    reserve(module, fixed + room)
    const values = writeEach(module, args)
    if (values) return values
  }
  throw new Error('The texts of a call did not fit their widest encoding')
}

/** Makes the request block hold at least `size` bytes; what it held is lost when it grows. */
function reserve(module: EngineExports, size: number): void {
  if (size <= request.capacity) return
  module._free(request.pointer)
  const capacity = Math.max(size, 2 * request.capacity)
  request = { pointer: module._malloc(capacity), capacity }
}

/**
 * The call's values: each integer as it is, each string and layout as its place in the request
 * block and its byte length; null when they do not fit the block.
 */
function writeEach(module: EngineExports, args: readonly EngineArgument[]): number[] | null {
  const heap = module.HEAPU8
  const limit = request.pointer + request.capacity
  const values: number[] = []
  let at = request.pointer
  for (let k = 0; k < args.length; k += 1) {
    const arg = args[k]!
    if (typeof arg === 'number') {
      values.push(arg)
      continue
    }
    // A string is its text without the NUL; a layout's block starts on a word.
    const start = typeof arg === 'string' ? at : at + (-at & (wordSize - 1))
    const end = typeof arg === 'string' ? writeTextAt(heap, at, limit, arg) : writeLayout(module, start, limit, arg)
    if (end < 0) return null
    values.push(start, typeof arg === 'string' ? end - 1 - start : end - start)
    at = end
  }
  return values
}

/** Where the layout's block ends once written at `start`, a word's place, or -1 when it does not fit. */
function writeLayout(module: EngineExports, start: number, limit: number, { words, texts }: EngineLayout): number {
  const textStart = start + wordSize * (requestHeader.size + words.length)
  if (textStart > limit) return -1
  const heap32 = module.HEAP32
  const at = start / wordSize
  heap32[at + requestHeader.at.wordCount] = words.length
  // A typed array is copied as a block; a plain array of a few numbers by a loop, since setting
  // from one costs several times more.
  const first = at + requestHeader.size
  if (words instanceof Int32Array) heap32.set(words, first)
  else for (let k = 0; k < words.length; k += 1) heap32[first + k] = words[k]!
  return writeTexts(module.HEAPU8, textStart, limit, texts)
}

/**
 * Where the texts end, or -1 when they do not fit before `limit`. Short ASCII texts (the moves of a
 * classification) are copied unit by unit, which costs far less than a call of the encoder for
 * each; a long text or one beyond ASCII goes through the encoder. Plain loops without closures,
 * since every classification writes its request here.
 */
function writeTexts(heap: Uint8Array, start: number, limit: number, texts: EngineLayout['texts']): number {
  let at = start
  for (let e = 0; e < texts.length && at >= 0; e += 1) {
    const entry = texts[e]!
    if (typeof entry === 'string') {
      at = writeTextAt(heap, at, limit, entry)
    } else {
      for (let k = 0; k < entry.length && at >= 0; k += 1) at = writeTextAt(heap, at, limit, entry[k]!)
    }
  }
  return at
}

/**
 * Where the text ends once encoded at `at`, or -1 when it does not fit before `limit`. A long text
 * is encoded a slice at a time, since Chromium encodes a text of some hundred kilobytes several
 * times slower than the same text in slices; a slice never parts the two halves of a character
 * beyond the basic plane. The encoder would write a lone surrogate as U+FFFD, so a text that holds
 * one is encoded unit by unit instead.
 */
function encodeAt(heap: Uint8Array, at: number, limit: number, text: string): number {
  if (!text.isWellFormed()) return encodeWtf8At(heap, at, limit, text)
  let end = at
  for (let start = 0; start < text.length; ) {
    let stop = Math.min(start + encodedSlice, text.length)
    if (stop < text.length && isHighSurrogate(text.charCodeAt(stop - 1))) stop -= 1
    const slice = stop - start === text.length ? text : text.slice(start, stop)
    const { read, written } = encoder.encodeInto(slice, heap.subarray(end, limit))
    if (read !== slice.length) return -1
    end += written
    start = stop
  }
  return end
}

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff

// The marks of a UTF-8 sequence's first byte by the sequence's length (none for one byte).
const leadBytes = [0, 0, 0xc0, 0xe0, 0xf0]

/** As encodeAt, each code point as UTF-8 and each lone surrogate as the three bytes of its unit. */
function encodeWtf8At(heap: Uint8Array, at: number, limit: number, text: string): number {
  let end = at
  for (let k = 0; k < text.length; k += 1) {
    // A pair's code point, or a lone surrogate's own unit.
    const point = text.codePointAt(k)!
    const size = point < 0x80 ? 1 : point < 0x800 ? 2 : point < 0x10000 ? 3 : 4
    if (end + size > limit) return -1
    if (size === 4) k += 1
    heap[end++] = leadBytes[size]! | (point >> (6 * (size - 1)))
    for (let shift = 6 * (size - 2); shift >= 0; shift -= 6) heap[end++] = 0x80 | ((point >> shift) & 0x3f)
  }
  return end
}

/** Where the text and its NUL end once written at `at`, or -1 when they do not fit before `limit`. */
function writeTextAt(heap: Uint8Array, at: number, limit: number, text: string): number {
  const length = text.length
  let k = 0
  if (length < longText && at + length < limit) {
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
  if ((heap32[at + answerHeader.at.flags]! & answerFlag.refusal) === 0) return null
  const textStart = pointer + wordSize * (answerHeader.size + heap32[at + answerHeader.at.wordCount]!)
  const textEnd = textStart + heap32[at + answerHeader.at.textBytes]! - 1
  return JSON.parse(decoder.decode(module.HEAPU8.subarray(textStart, textEnd))) as EngineRefusal
}

/** The header, the words, then the NUL-ended texts. */
function readLayout(module: EngineExports, pointer: number): LayoutAnswer | EngineRefusal {
  const refusal = refusalAt(module, pointer)
  if (refusal) return refusal
  const heap32 = module.HEAP32
  const at = pointer / wordSize
  const wordCount = heap32[at + answerHeader.at.wordCount]!
  const textBytes = heap32[at + answerHeader.at.textBytes]!
  const first = at + answerHeader.size
  const textStart = wordSize * (first + wordCount)
  const texts =
    textBytes === 0 ? [] : decoder.decode(module.HEAPU8.subarray(textStart, textStart + textBytes - 1)).split('\0')
  return { words: heap32.subarray(first, first + wordCount), texts }
}

/** A layout answer of words only, read where they are. */
function readWords(module: EngineExports, pointer: number): WordsAnswer | EngineRefusal {
  return refusalAt(module, pointer) ?? { words: module.HEAP32, start: pointer / wordSize + answerHeader.size }
}
