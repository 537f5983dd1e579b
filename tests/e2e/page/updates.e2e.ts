// The updates button and dialog on the built page in Chromium. The shell's bridge is scripted:
// the test answers each command and sends the channel messages a download produces.
import type { Page } from 'playwright-core'
import { describe, expect, test } from 'vitest'
import { watchProblems } from './support/browser'
import { serveStatic } from './support/staticServer'
import { chromiumForSuite, dist } from './support/suite'

const browser = chromiumForSuite()

interface ScriptedBridge {
  sent: { cmd: string; args: Record<string, unknown> }[]
  answer(cmd: string, value: unknown): void
  fail(cmd: string, text: string): void
  emit(reference: string, payload: unknown): void
  pending(cmd: string): boolean
}
type BridgeWindow = Window & { scriptedBridge: ScriptedBridge }

// Stands in for the shell's bridge script: records commands and keeps them waiting for the test.
function installScriptedBridge(inShell: boolean) {
  const sent: { cmd: string; args: Record<string, unknown> }[] = []
  const waiting: { cmd: string; resolve: (v: unknown) => void; reject: (e: unknown) => void }[] = []
  const callbacks = new Map<number, (payload: unknown) => void>()
  let nextId = 41
  const take = (cmd: string) => {
    const at = waiting.findIndex((w) => w.cmd === cmd)
    if (at < 0) throw new Error(`no ${cmd} is waiting`)
    return waiting.splice(at, 1)[0]!
  }
  ;(window as unknown as BridgeWindow).scriptedBridge = {
    sent,
    answer: (cmd, value) => take(cmd).resolve(value),
    fail: (cmd, text) => take(cmd).reject(text),
    emit: (reference, payload) => callbacks.get(Number(reference.split(':')[1]))?.(payload),
    pending: (cmd) => waiting.some((w) => w.cmd === cmd),
  }
  Object.defineProperty(window, '__VEVURU_IPC__', {
    value: {
      invoke: (cmd: string, args: Record<string, unknown> = {}) => {
        sent.push({ cmd, args })
        return new Promise((resolve, reject) => waiting.push({ cmd, resolve, reject }))
      },
      transformCallback: (fn: (payload: unknown) => void) => {
        callbacks.set(++nextId, fn)
        return nextId
      },
      unregisterCallback: (id: number) => callbacks.delete(id),
    },
  })
  if (inShell) Object.defineProperty(window, '__VEVURU_SHELL__', { value: true })
}

async function withShellPage(inShell: boolean, run: (page: Page, problems: string[]) => Promise<void>) {
  const server = await serveStatic(dist)
  const context = await browser().newContext({ viewport: { width: 1280, height: 900 } })
  try {
    await context.addInitScript(installScriptedBridge, inShell)
    const page = await context.newPage()
    const problems = watchProblems(page)
    await page.goto(server.origin)
    await page.getByRole('region', { name: 'Opening explorer' }).waitFor()
    await run(page, problems)
  } finally {
    await context.close()
    await server.close()
  }
}

async function answer(page: Page, cmd: string, value: unknown) {
  await page.waitForFunction((c) => (window as unknown as BridgeWindow).scriptedBridge.pending(c), cmd)
  await page.evaluate(([c, v]) => (window as unknown as BridgeWindow).scriptedBridge.answer(c as string, v), [cmd, value])
}

async function fail(page: Page, cmd: string, text: string) {
  await page.waitForFunction((c) => (window as unknown as BridgeWindow).scriptedBridge.pending(c), cmd)
  await page.evaluate(([c, t]) => (window as unknown as BridgeWindow).scriptedBridge.fail(c!, t!), [cmd, text])
}

const sent = (page: Page) => page.evaluate(() => (window as unknown as BridgeWindow).scriptedBridge.sent)

const offered = (extra: Record<string, unknown> = {}) => ({
  rid: 3,
  currentVersion: '0.2.0',
  version: '0.3.0',
  date: '2026-12-16T10:00:00Z',
  body: 'Faster search\nNew openings',
  rawJson: {},
  ...extra,
})

const updatesButton = (page: Page) => page.getByRole('button', { name: /^Updates?$/ })
const dialog = (page: Page) => page.getByRole('dialog')

/** Opens the dialog of an offered update and starts the install; returns the channel reference. */
async function startInstall(page: Page): Promise<string> {
  await answer(page, 'plugin:updater|check', offered())
  await updatesButton(page).click()
  await page.getByRole('button', { name: 'Download & Install' }).click()
  await page.waitForFunction(() => (window as unknown as BridgeWindow).scriptedBridge.pending('plugin:updater|download_and_install'))
  const install = (await sent(page)).find((c) => c.cmd === 'plugin:updater|download_and_install')!
  expect(install.args.rid).toBe(3)
  expect(install.args.onEvent).toMatch(/^__CHANNEL__:\d+$/)
  return install.args.onEvent as string
}

async function emit(page: Page, reference: string, payloads: unknown[]) {
  await page.evaluate(
    ([r, all]) => {
      for (const p of all as unknown[]) (window as unknown as BridgeWindow).scriptedBridge.emit(r as string, p)
    },
    [reference, payloads],
  )
}

const caption = (page: Page) => page.getByText(/% — the app will restart automatically when finished\.$/)

describe('the updates button', () => {
  test('is not there in an ordinary browser, which sends no command', async () => {
    await withShellPage(false, async (page, problems) => {
      expect(await updatesButton(page).count()).toBe(0)
      expect(await sent(page)).toEqual([])
      expect(problems).toEqual([])
    })
  })

  test('checks silently at start; by hand it shows the check and then that the app is up to date', async () => {
    await withShellPage(true, async (page, problems) => {
      await answer(page, 'plugin:updater|check', null)
      await expect.poll(() => updatesButton(page).getAttribute('title')).toBe('Check for updates')
      expect(await updatesButton(page).innerText()).toBe('Updates')
      expect(await dialog(page).count()).toBe(0)

      await updatesButton(page).click()
      await dialog(page).getByText('Checking for updates…').waitFor()
      await dialog(page).getByText('Contacting the update server…').waitFor()
      expect(await page.getByRole('button', { name: 'Close' }).isDisabled()).toBe(true)

      await answer(page, 'plugin:updater|check', null)
      await dialog(page).getByText('You’re up to date').waitFor()
      await dialog(page).getByText('You’re running the latest version of Vevuru Chess.').waitFor()
      await page.getByRole('button', { name: 'Close' }).click()
      expect(await dialog(page).count()).toBe(0)
      // The session restore asks the shell for its token too; this test follows the updater's commands.
      const updaterCommands = (await sent(page)).filter((c) => c.cmd.startsWith('plugin:updater|'))
      expect(updaterCommands.map((c) => [c.cmd, c.args])).toEqual([
        ['plugin:updater|check', {}],
        ['plugin:updater|check', {}],
      ])
      expect(problems).toEqual([])
    })
  })

  test.each([
    { name: 'with notes', update: offered(), line: 'Version 0.3.0 is ready to install (you have 0.2.0).', notes: true },
    { name: 'without notes or a current version', update: offered({ body: null, currentVersion: '' }), line: 'Version 0.3.0 is ready to install.', notes: false },
  ])('offers an update $name from the button alone, then in the dialog', async ({ update, line, notes }) => {
    await withShellPage(true, async (page) => {
      await answer(page, 'plugin:updater|check', update)
      await expect.poll(() => updatesButton(page).innerText()).toBe('Update')
      expect(await updatesButton(page).getAttribute('title')).toBe('Update available: v0.3.0')
      expect(await page.getByTestId('update-dot').count()).toBe(1)
      expect(await dialog(page).count()).toBe(0)

      await updatesButton(page).click()
      await dialog(page).getByText('Update available').waitFor()
      expect(await dialog(page).locator('p').first().innerText()).toBe(line)
      expect(await dialog(page).getByText('Faster search').count()).toBe(notes ? 1 : 0)
      expect(await dialog(page).getByRole('button').allInnerTexts()).toEqual(['Later', 'Download & Install'])

      await page.getByRole('button', { name: 'Later' }).click()
      expect(await dialog(page).count()).toBe(0)
      expect(await updatesButton(page).innerText()).toBe('Update')
    })
  })

  test('shows the stated size as 15, 30 … 100 while downloading, then restarts', async () => {
    await withShellPage(true, async (page, problems) => {
      const channel = await startInstall(page)
      await dialog(page).getByText('Installing update…').waitFor()
      expect(await dialog(page).getByRole('button').count()).toBe(0)
      await page.mouse.click(5, 5) // the backdrop does nothing while downloading
      expect(await dialog(page).count()).toBe(1)

      await emit(page, channel, [{ index: 0, message: { event: 'Started', data: { contentLength: 2_000_000 } } }])
      await caption(page).waitFor()
      expect(await caption(page).innerText()).toBe('0% — the app will restart automatically when finished.')
      // A channel message arrives outside any user event, so the page may draw it a task later.
      for (const [i, shown] of ['15', '30', '45', '60', '75', '90', '100'].entries()) {
        const chunkLength = i === 6 ? 200_000 : 300_000
        await emit(page, channel, [{ index: i + 1, message: { event: 'Progress', data: { chunkLength } } }])
        await expect.poll(() => page.getByRole('progressbar').getAttribute('aria-valuenow')).toBe(shown)
      }
      await emit(page, channel, [{ index: 8, message: { event: 'Finished' } }, { index: 9, end: true }])
      await expect.poll(() => caption(page).innerText()).toBe('100% — the app will restart automatically when finished.')

      await answer(page, 'plugin:updater|download_and_install', null)
      await page.waitForFunction(() => (window as unknown as BridgeWindow).scriptedBridge.pending('plugin:process|restart'))
      expect(problems).toEqual([])
    })
  })

  test('stays at 0 without a stated size and hands messages on in their order', async () => {
    await withShellPage(true, async (page) => {
      const channel = await startInstall(page)
      // Index 1 arrives before 0: it waits for it.
      await emit(page, channel, [
        { index: 1, message: { event: 'Progress', data: { chunkLength: 500_000 } } },
        { index: 0, message: { event: 'Started', data: { contentLength: null } } },
        { index: 2, message: { event: 'Progress', data: { chunkLength: 500_000 } } },
      ])
      await caption(page).waitFor()
      expect(await caption(page).innerText()).toBe('0% — the app will restart automatically when finished.')
      await emit(page, channel, [{ index: 3, message: { event: 'Finished' } }])
      await expect.poll(() => caption(page).innerText()).toBe('100% — the app will restart automatically when finished.')
    })
  })

  test('shows a failed install with its text; the button then checks again', async () => {
    await withShellPage(true, async (page) => {
      const channel = await startInstall(page)
      await emit(page, channel, [
        { index: 0, message: { event: 'Started', data: { contentLength: 10 } } },
        { index: 1, message: { event: 'Progress', data: { chunkLength: 10 } } },
        { index: 2, message: { event: 'Finished' } },
        { index: 3, end: true },
      ])
      await fail(page, 'plugin:updater|download_and_install', 'The signature verification failed')
      await dialog(page).getByText('Update check failed').waitFor()
      await dialog(page).getByText('The signature verification failed').waitFor()
      expect(await dialog(page).getByRole('button').allInnerTexts()).toEqual(['Close', 'Retry'])
      expect((await sent(page)).some((c) => c.cmd === 'plugin:process|restart')).toBe(false)

      await page.getByRole('button', { name: 'Close' }).click()
      expect(await updatesButton(page).innerText()).toBe('Updates')
      await updatesButton(page).click()
      await dialog(page).getByText('Checking for updates…').waitFor()
    })
  })

  test('a failing silent check opens nothing; the button then shows the failure after its own check', async () => {
    await withShellPage(true, async (page) => {
      await fail(page, 'plugin:updater|check', 'Could not fetch a valid release JSON from the remote')
      await expect.poll(() => updatesButton(page).innerText()).toBe('Updates')
      expect(await dialog(page).count()).toBe(0)
      await updatesButton(page).click()
      await fail(page, 'plugin:updater|check', 'Could not fetch a valid release JSON from the remote')
      await dialog(page).getByText('Could not fetch a valid release JSON from the remote').waitFor()
      await page.getByRole('button', { name: 'Retry' }).click()
      await dialog(page).getByText('Checking for updates…').waitFor()
    })
  })
})
