import path from 'node:path'
import { defineConfig } from 'vitest/config'

// The engine's WebAssembly module is built by CMake (see the Makefile) into this folder.
const engineDir = path.resolve(process.env.WASM_DIR ?? 'build/wasm', 'engine/wasm')

export default defineConfig({
  root: 'page',
  build: { outDir: '../dist', emptyOutDir: true },
  resolve: { alias: { '@engine': engineDir } },
  test: {
    root: '.',
    include: ['page/**/*.test.ts'],
  },
})
