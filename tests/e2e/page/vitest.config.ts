import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vitest/config'
import { accountServiceDefines, engineAlias } from '../../../vite.config.ts'

// The page's browser tests: the built page (dist/) in Debian's Chromium.
export default defineConfig({
  // The account module read by tests running in Node needs the build settings the page has.
  define: accountServiceDefines('serve'),
  // The account module's screens reach the engine through the board and book modules.
  resolve: { alias: engineAlias },
  test: {
    root: fileURLToPath(new URL('../../..', import.meta.url)),
    include: ['tests/e2e/page/**/*.e2e.ts'],
    // A flow of page loads, drags and replays took up to a minute beside busy loops on every
    // core; the limit catches a test that hangs, not a slow machine.
    testTimeout: 180_000,
    hookTimeout: 120_000,
    // A polled state comes after timers, animations and answers, which a busy machine can hold
    // back well past a second.
    expect: { poll: { timeout: 10_000 } },
  },
})
