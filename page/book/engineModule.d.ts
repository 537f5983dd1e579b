// The engine's WebAssembly module as Emscripten builds it (engine/wasm): an ES module whose
// default export instantiates it. Every export takes UTF-8 strings (pointers into the module's
// memory) and integers, and answers with a pointer to UTF-8 JSON that stays valid until the next
// call.
declare module '@engine/vevuru_engine.js' {
  export interface EngineModuleOptions {
    wasmBinary?: Uint8Array
    locateFile?: (path: string, prefix: string) => string
  }

  export interface EngineExports {
    HEAPU8: Uint8Array
    _malloc(size: number): number
    _free(pointer: number): void
    _vevuru_play_squares(fen: number, from: number, to: number, promotion: number): number
    _vevuru_play_san(fen: number, san: number, lenient: number): number
    _vevuru_read_fen(fen: number): number
    _vevuru_piece_at(fen: number, square: number): number
    _vevuru_replay_line(sanMovesJson: number, plyIndex: number): number
    _vevuru_load_book(linesJson: number): number
    _vevuru_classify(book: number, inputJson: number): number
  }

  const createEngineModule: (options?: EngineModuleOptions) => Promise<EngineExports>
  export default createEngineModule
}
