// The account store in Chromium, as a plain browser runs the page: the real account service
// reached across origins (its CORS grant, the page's connect-src), the user record in local
// storage and the refresh token in memory only, since outside the shell there is no protected
// store.
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { StoreApi } from 'zustand'
import type { AuthStore } from '../../../page/account'
import { startAccountService, type AccountService } from './support/accountService'
import { serveStatic, type StaticServer } from './support/staticServer'
import { storePageForSuite } from './support/storePage'
import { chromiumForSuite } from './support/suite'

type AccountWindow = Window & { authStore: StoreApi<AuthStore> }

const browser = chromiumForSuite()
const folder = storePageForSuite('tests/e2e/page/account-page')
let server: StaticServer
let service: AccountService
beforeAll(async () => {
  server = await serveStatic(folder(), { connectSource: () => service.baseUrl })
  service = await startAccountService({ origins: [server.origin] })
})
afterAll(async () => {
  await service.stop()
  await server.close()
})

/** Opens the account page in a fresh browser profile; its local storage lives as long as it. */
async function withPage(run: (page: Page, open: () => Promise<void>) => Promise<void>) {
  const context = await browser().newContext()
  try {
    const page = await context.newPage()
    const open = async () => {
      await page.goto(`${server.origin}/?service=${encodeURIComponent(service.baseUrl)}`)
      await page.waitForFunction(() => 'authStore' in window)
    }
    await open()
    await run(page, open)
  } finally {
    await context.close()
  }
}

let emails = 0
const register = (page: Page) =>
  page.evaluate(
    (email) => (window as unknown as AccountWindow).authStore.getState().register(email, 'a test password', 'Bea'),
    `browser${++emails}@vevuru.test`,
  )
const state = (page: Page) =>
  page.evaluate(() => {
    const { status, user, refreshToken, authError } = (window as unknown as AccountWindow).authStore.getState()
    return { status, user, refreshToken, authError }
  })
const restore = (page: Page) => page.evaluate(() => (window as unknown as AccountWindow).authStore.getState().initAuth())
const localItems = (page: Page) => page.evaluate(() => ({ ...localStorage }))

describe('the session in a plain browser', () => {
  it('keeps the user in local storage and the refresh token in memory only: a reload starts signed out', async () => {
    await withPage(async (page, open) => {
      expect(await register(page)).toBe(true)
      const signedIn = await state(page)
      expect(signedIn).toMatchObject({ status: 'authenticated', authError: null })
      const stored = await localItems(page)
      expect(JSON.parse(stored['diduvirazir.user']!)).toEqual(signedIn.user)
      expect(Object.values(stored).some((value) => value.includes(signedIn.refreshToken!))).toBe(false)

      await page.evaluate(() => (window as unknown as AccountWindow).authStore.getState().updateProfile({ displayName: 'Bea B.' }))
      expect(JSON.parse((await localItems(page))['diduvirazir.user']!)).toMatchObject({ displayName: 'Bea B.' })

      await open()
      await restore(page)
      expect(await state(page)).toMatchObject({ status: 'anonymous', refreshToken: null, user: { displayName: 'Bea B.' } })
    })
  })

  it('drops a damaged user record at the next start', async () => {
    await withPage(async (page, open) => {
      await page.evaluate(() => localStorage.setItem('diduvirazir.user', '{"id": "u1", "email": '))
      await open()
      await restore(page)
      expect(await state(page)).toMatchObject({ status: 'anonymous', user: null })
      expect(await localItems(page)).toEqual({})
    })
  })

  it('keeps the user in memory when local storage is full, and signs out cleanly', async () => {
    await withPage(async (page) => {
      // Filled to the last character, with ever smaller values.
      const filled = await page.evaluate(() => {
        let items = 0
        for (let size = 1 << 20; size >= 1; size >>= 1) {
          for (;;) {
            try {
              localStorage.setItem(`filler.${items}`, 'x'.repeat(size))
              items++
            } catch {
              break
            }
          }
        }
        return items
      })
      expect(filled).toBeGreaterThan(0)
      expect(await register(page)).toBe(true)
      expect(await state(page)).toMatchObject({ status: 'authenticated', user: { displayName: 'Bea' } })
      expect(await localItems(page)).not.toHaveProperty(['diduvirazir.user'])

      await page.evaluate(() => (window as unknown as AccountWindow).authStore.getState().logout())
      expect(await state(page)).toMatchObject({ status: 'anonymous', user: null, refreshToken: null })
    })
  })
})
