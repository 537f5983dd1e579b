import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vitest/config'

// The page's browser tests: the built page (dist/) in Debian's Chromium.
export default defineConfig({
  test: {
    root: fileURLToPath(new URL('../../..', import.meta.url)),
    include: ['tests/e2e/page/**/*.e2e.ts'],
    testTimeout: 60_000,
    hookTimeout: 120_000,
  },
})
