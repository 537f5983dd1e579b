// The engine's WebAssembly module as Emscripten builds it (engine/wasm): an ES module whose
// default export instantiates it. Every call takes each string as a pointer into the module's
// memory and a length in WTF-8 bytes (engine/wasm/src/json.hpp), integers as they are, and answers
// with a pointer to NUL-terminated UTF-8 JSON that stays valid until the next call. The book calls take and answer
// blocks in the compact layout instead (engine/wasm/src/layout.hpp), also by pointer and length.
declare module '@engine/vevuru_engine.js' {
  export interface EngineModuleOptions {
    wasmBinary?: Uint8Array
    locateFile?: (path: string, prefix: string) => string
  }

  type EngineCall = (...pointersLengthsAndIntegers: number[]) => number

  export interface EngineExports {
    HEAPU8: Uint8Array
    HEAP32: Int32Array
    _malloc(size: number): number
    _free(pointer: number): void
    /** (fen, from, to, promotion letter or "") */
    _vevuru_play_squares: EngineCall
    /** (fen, san, 1 for lenient or 0 for strict) */
    _vevuru_play_san: EngineCall
    /** (JSON list of SAN, plyIndex) */
    _vevuru_replay_line: EngineCall
    /** (the lines' layout) */
    _vevuru_load_book: EngineCall
    /** (book number, a ClassificationInput's layout) */
    _vevuru_classify: EngineCall
  }

  const createEngineModule: (options?: EngineModuleOptions) => Promise<EngineExports>
  export default createEngineModule
}
