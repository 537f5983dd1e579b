// Builds the floor page with the book beside it: vite --config scripts/floor-page/vite.config.ts
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { defineConfig } from 'vite'

export default defineConfig({
  root: path.resolve(import.meta.dirname),
  logLevel: 'warn',
  build: { outDir: path.resolve(process.env.FLOOR_PAGE_DIR ?? 'build/floor-page'), emptyOutDir: true },
  plugins: [
    {
      name: 'floor-book',
      apply: 'build',
      buildStart() {
        this.emitFile({ type: 'asset', fileName: 'openings.db', source: readFileSync('data/openings.db') })
      },
    },
  ],
})
