import { mkdir } from 'node:fs/promises'
import path from 'node:path'
import type { Locator, Page } from 'playwright-core'
import { beforeAll, describe, expect, test } from 'vitest'
import { accountPageForSuite, withPageAt, type PageSession } from './support/accountPage'
import { dragMoves, pieceOn } from './support/board'
import { chromiumForSuite } from './support/suite'

// Screenshots of the account dialogs, kept as test artifacts.
const artifacts = path.resolve('test-results/account')

const browser = chromiumForSuite()
const accountPage = accountPageForSuite()
beforeAll(() => mkdir(artifacts, { recursive: true }))

const withPage = (run: (session: PageSession) => Promise<void>, address = '/') =>
  withPageAt(browser(), new URL(address, accountPage().origin).href, run)

const button = (scope: Page | Locator, name: string | RegExp) =>
  scope.getByRole('button', { name, exact: typeof name === 'string' })
const dialog = (page: Page) => page.getByRole('dialog')
const explorer = (page: Page) => page.getByRole('region', { name: 'Opening explorer' })
const header = (page: Page) => explorer(page).locator('header')
const moveList = (page: Page) => page.getByRole('region', { name: 'Current Moves Played' })
const playedMoves = (page: Page) => moveList(page).locator('li').allInnerTexts()
/** The text of an element, one line per block, as a user reads it. */
const lines = async (scope: Locator) => (await scope.innerText()).split(/\n+/)
const shot = (page: Page, name: string) => page.screenshot({ path: path.join(artifacts, `${name}.png`) })

let accounts = 0
/** A new address for every account, so that the flows share one service without meeting. */
const newEmail = () => `player${++accounts}@example.org`

async function register(page: Page, displayName: string, email: string, password = 'opening theory') {
  await button(page, 'Sign in').click()
  await button(dialog(page), 'Create one').click()
  await dialog(page).getByLabel('Display name').fill(displayName)
  await dialog(page).getByLabel('Email').fill(email)
  await dialog(page).getByLabel('Password').fill(password)
  await button(dialog(page), 'Create account').click()
  await dialog(page).waitFor({ state: 'detached' })
  await accountMenuButton(page, displayName).waitFor()
}

async function signIn(page: Page, email: string, password: string) {
  await button(page, 'Sign in').click()
  await dialog(page).getByLabel('Email').fill(email)
  await dialog(page).getByLabel('Password').fill(password)
  await dialog(page).getByLabel('Password').press('Enter')
}

const accountMenuButton = (page: Page, displayName: string) =>
  page.getByRole('button', { name: new RegExp(displayName) }).and(page.locator('[aria-haspopup="menu"]'))

async function openProfile(page: Page, displayName: string) {
  await accountMenuButton(page, displayName).click()
  await page.getByRole('menuitem', { name: 'View profile' }).click()
  await dialog(page).getByRole('heading', { name: 'Your profile' }).waitFor()
}

/** Waits for the service's answer to a request of the page. */
const answered = (page: Page, method: string, pathname: RegExp) =>
  page.waitForResponse((response) => {
    const request = response.request()
    return request.method() === method && pathname.test(new URL(request.url()).pathname)
  })

/** Studies a recommended opening by its line button. */
const study = (page: Page, name: string) =>
  explorer(page).getByRole('button').filter({ has: page.getByText(name, { exact: true }) }).first().click()
/** The card of the studied opening, found by its main-line heading. */
const openingCard = (page: Page, name: string) =>
  explorer(page).locator('section', { has: page.getByRole('heading', { name: `Opening Book for: ${name}` }) })
const nextMoves = (page: Page) => explorer(page).getByRole('region', { name: 'Next book moves' })

// Every flow signs in at least once, and each sign-in costs the service a password hash.
describe('the account screens against our account service', { timeout: 120_000 }, () => {
  test('register, sign out, then sign in again', async () => {
    await withPage(async ({ page, problems }) => {
      const email = newEmail()
      await button(page, 'Sign in').click()
      await dialog(page).getByRole('heading', { name: 'Sign in' }).waitFor()
      await shot(page, 'sign-in')

      await button(dialog(page), 'Create one').click()
      await button(dialog(page), 'Create account').click()
      expect(await dialog(page).locator('.text-rose-400').allInnerTexts()).toEqual([
        'Name must be at least 2 characters.',
        'Enter a valid email.',
        'Use at least 8 characters.',
      ])
      await shot(page, 'create-account-errors')
      await dialog(page).getByLabel('Display name').fill('  Tal  ')
      await dialog(page).getByLabel('Email').fill(email)
      await dialog(page).getByLabel('Password').fill('magician of riga')
      await button(dialog(page), 'Create account').click()
      await dialog(page).waitFor({ state: 'detached' })

      await accountMenuButton(page, 'Tal').click()
      const menu = page.getByRole('menu')
      await menu.getByText(email, { exact: true }).waitFor()
      expect(await menu.getByRole('menuitem').allInnerTexts()).toEqual(['★ 0 favourites', 'View profile', 'Log out'])
      await shot(page, 'account-menu')
      await page.getByRole('menuitem', { name: 'Log out' }).click()
      await button(header(page), 'Sign in').waitFor()

      await signIn(page, email, 'magician of riga')
      await accountMenuButton(page, 'Tal').waitFor()
      // The page shows the user first and closes the dialog once the session is stored.
      await expect.poll(() => dialog(page).count()).toBe(0)
      expect(problems).toEqual([])
    })
  })

  test('a star on a variation lights its opening’s star too; unstarring the opening keeps the variation', async () => {
    await withPage(async ({ page, problems }) => {
      await register(page, 'Anna', newEmail())
      await study(page, 'Ruy Lopez')
      const openingStar = openingCard(page, 'Ruy Lopez').getByRole('button', { name: /favourites$/ })
      const berlin = nextMoves(page).getByRole('button', { name: /— Berlin Defense/ })
      const berlinStar = berlin.getByRole('button', { name: /variation/ })
      expect(await openingStar.getAttribute('aria-pressed')).toBe('false')

      const added = answered(page, 'POST', /^\/favorite-variations$/)
      const reloaded = answered(page, 'GET', /^\/favorites$/)
      await berlinStar.click()
      // Both at once, before the page has waited for the service; the row was not selected.
      expect(await berlinStar.getAttribute('aria-pressed')).toBe('true')
      expect(await openingStar.getAttribute('aria-pressed')).toBe('true')
      expect(await berlin.getAttribute('aria-current')).toBeNull()
      expect((await added).status()).toBe(201)
      expect((await reloaded).ok()).toBe(true)
      expect(await berlinStar.getAttribute('aria-pressed')).toBe('true')
      expect(await openingStar.getAttribute('aria-pressed')).toBe('true')

      const removed = answered(page, 'DELETE', /^\/favorites\/\d+$/)
      await openingStar.click()
      expect(await openingStar.getAttribute('aria-pressed')).toBe('false')
      expect((await removed).ok()).toBe(true)
      expect(await berlinStar.getAttribute('aria-pressed')).toBe('true')

      // What the service kept, as the profile loads it anew: the group, now without its own star.
      await openProfile(page, 'Anna')
      const group = dialog(page).getByRole('listitem').filter({ hasText: 'Ruy Lopez' }).first()
      await group.getByText('1 variation', { exact: true }).waitFor()
      await expect.poll(() => button(group, 'Toggle Ruy Lopez favourite').innerText()).toBe('☆')
      expect(problems).toEqual([])
    })
  })

  test('the profile groups the favourites by opening; a favourite loads its line onto the board', async () => {
    await withPage(async ({ page, problems }) => {
      await register(page, 'Boris', newEmail())
      await study(page, 'Ruy Lopez')
      for (const name of ['Berlin Defense', 'Alapin Defense']) {
        const added = answered(page, 'POST', /^\/favorite-variations$/)
        await button(nextMoves(page).getByRole('button', { name: new RegExp(`— ${name}`) }), 'Favourite this variation').click()
        await added
      }
      await button(explorer(page), '← Browse openings').click()
      await study(page, 'Sicilian Defense')
      const added = answered(page, 'POST', /^\/favorites$/)
      await button(openingCard(page, 'Sicilian Defense'), 'Add to favourites').click()
      await added

      await openProfile(page, 'Boris')
      const profile = dialog(page)
      await profile.getByRole('heading', { name: 'Favourite openings (2)' }).waitFor()
      const groups = profile.getByRole('list').first().locator('> li')
      await expect.poll(() => groups.count()).toBe(2)
      // Starred with its first variation, the opening took that variation's ECO code.
      await expect.poll(() => lines(groups.nth(0))).toEqual(['›', 'C65', 'Ruy Lopez', '2 variations', '★'])
      await expect.poll(() => lines(groups.nth(1))).toEqual(['B20', 'Sicilian Defense', '★'])
      await button(groups.nth(0), 'Expand').click()
      const variations = groups.nth(0).locator('li[role="button"]')
      await expect.poll(() => variations.count()).toBe(2)
      await shot(page, 'profile-favourites')

      const variationName = (await variations.first().getAttribute('title'))!.replace(/^Practise /, '')
      await variations.first().click()
      await profile.waitFor({ state: 'detached' })
      await explorer(page).getByRole('heading', { name: `Variation: ${variationName}` }).waitFor()
      await expect.poll(async () => (await playedMoves(page)).length).toBeGreaterThan(1)

      // Reopened, the profile shows the group as it was left: expanded.
      await openProfile(page, 'Boris')
      expect(await button(dialog(page), 'Collapse').getAttribute('aria-expanded')).toBe('true')
      expect(problems).toEqual([])
    })
  })

  test('a new display name, pictures from a JPEG and a PNG as 128 × 128 JPEGs, a text file refused', async () => {
    await withPage(async ({ page, problems }) => {
      await register(page, 'Carla', newEmail())
      await openProfile(page, 'Carla')
      const profile = dialog(page)
      await button(profile, '✎').click()
      await profile.getByLabel('Display name').fill('  Carla Ruiz ')
      const renamed = answered(page, 'PATCH', /^\/auth\/me$/)
      await button(profile, 'Save').click()
      await renamed
      await profile.getByText('Carla Ruiz', { exact: true }).waitFor()
      await accountMenuButton(page, 'Carla Ruiz').waitFor()

      const avatar = profile.getByRole('img', { name: 'Avatar' })
      const chooser = profile.getByLabel('Avatar picture')
      let shown: string | null = null
      for (const picture of await stripedPictures(page)) {
        const changed = answered(page, 'PATCH', /^\/auth\/me$/)
        await chooser.setInputFiles(picture)
        expect((await changed).ok()).toBe(true)
        await expect.poll(() => avatar.getAttribute('src')).not.toBe(shown)
        shown = await avatar.getAttribute('src')
        expect(shown).toMatch(/^data:image\/jpeg;base64,/)
        // The centred square of the striped picture is its middle stripe: green in every corner.
        expect(await avatarPixels(avatar)).toEqual({ width: 128, height: 128, corners: ['green', 'green', 'green', 'green'] })
      }
      await shot(page, 'profile')

      await chooser.setInputFiles({ name: 'notes.txt', mimeType: 'text/plain', buffer: Buffer.from('not a picture') })
      await profile.getByText('Could not read that image. Try a PNG or JPEG.').waitFor()
      await shot(page, 'profile-picture-refused')
      expect(await avatar.getAttribute('src')).toBe(shown)
      expect(problems).toEqual([])
    })
  })

  test('save the board’s line as a custom opening, find it in the profile, load it, delete it', async () => {
    await withPage(async ({ page, problems }) => {
      const save = button(page, '＋ Save as custom opening')
      expect(await save.isDisabled()).toBe(true)
      expect(await save.getAttribute('title')).toBe('Play some moves first')
      await register(page, 'Dmitri', newEmail())
      await dragMoves(page, ['e2e4', 'e7e5'])
      expect(await save.getAttribute('title')).toBe('Save the current line as a custom opening')

      await save.click()
      const saving = dialog(page)
      await saving.getByText('Saving the current 2-move line to your account.').waitFor()
      await button(saving, 'Save').click()
      await saving.getByText('Please give the opening a name.').waitFor()
      await saving.getByLabel('Name').fill('  Open game  ')
      await button(saving, 'Both').click()
      await shot(page, 'save-custom-opening')
      const created = answered(page, 'POST', /^\/custom-openings$/)
      await button(saving, 'Save').click()
      const sent = (await created).request().postDataJSON()
      expect(sent).toMatchObject({ name: 'Open game', description: '', side: 'both', moveSequenceSan: ['e4', 'e5'] })
      await saving.waitFor({ state: 'detached' })

      await button(page, 'Reset').click()
      await pieceOn(page, 'e2').waitFor()
      await openProfile(page, 'Dmitri')
      const row = dialog(page).getByRole('listitem').filter({ hasText: 'Open game' })
      await expect.poll(() => lines(row)).toEqual(['Open game', 'both · 2 moves', 'Load', '🗑'])
      await button(row, 'Load').click()
      await dialog(page).waitFor({ state: 'detached' })
      await expect.poll(() => playedMoves(page)).toEqual(['1. e4 e5'])

      await openProfile(page, 'Dmitri')
      const deleted = answered(page, 'DELETE', /^\/custom-openings\/.+$/)
      await button(dialog(page), 'Delete Open game').click()
      await dialog(page).getByText('No custom openings yet.').waitFor()
      expect((await deleted).ok()).toBe(true)
      await button(dialog(page), 'Close profile').click()
      await openProfile(page, 'Dmitri')
      await dialog(page).getByRole('heading', { name: 'Custom openings (0)' }).waitFor()
      expect(problems).toEqual([])
    })
  })

  test('forgot password: the mailed link opens the new-password form; the new password signs in', async () => {
    const email = newEmail()
    await withPage(async ({ page }) => {
      await register(page, 'Elena', email, 'first password')
      await accountMenuButton(page, 'Elena').click()
      await page.getByRole('menuitem', { name: 'Log out' }).click()
      await button(page, 'Sign in').click()
      await button(dialog(page), 'Forgot password?').click()
      await dialog(page).getByLabel('Email').fill(email)
      await button(dialog(page), 'Send reset link').click()
      await dialog(page).getByText(`If an account exists for ${email}, a reset link is on its way.`).waitFor()
      await shot(page, 'reset-link-sent')
    })
    // The mail's link names the trainer's own page; here the same page is served by the test.
    const mailed = await accountPage().service.mailedTo(email)
    expect(mailed).toHaveLength(1)
    const token = new URL(mailed[0]!.split(' ')[1]!).searchParams.get('reset_token')
    expect(token).toBeTruthy()

    await withPage(async ({ page }) => {
      const reset = dialog(page)
      await reset.getByRole('heading', { name: 'Choose a new password' }).waitFor()
      await reset.getByLabel('New password').fill('second password')
      await reset.getByLabel('Confirm password').fill('second passwort')
      await button(reset, 'Update password').click()
      await reset.getByText('Passwords don’t match.').waitFor()
      await reset.getByLabel('Confirm password').fill('second password')
      await button(reset, 'Update password').click()
      await reset.getByText('Your password has been updated. You can sign in now.').waitFor()
      await shot(page, 'password-updated')
      await button(reset, 'Continue to sign in').click()

      await dialog(page).getByLabel('Email').fill(email)
      await dialog(page).getByLabel('Password').fill('first password')
      await button(dialog(page), 'Sign in').click()
      await dialog(page).getByText('The email or password is incorrect.').waitFor()
      await dialog(page).getByLabel('Password').fill('second password')
      await button(dialog(page), 'Sign in').click()
      await accountMenuButton(page, 'Elena').waitFor()
    }, `/?reset_token=${encodeURIComponent(token!)}`)
  })

  test.each([
    ['an opening star, the add’s answer late', { star: 'opening', first: 'add', delayed: 'answer' }],
    ['an opening star, the removal late', { star: 'opening', first: 'removal', delayed: 'request' }],
    ['a variation star, the add’s answer late', { star: 'variation', first: 'add', delayed: 'answer' }],
    ['a variation star, the removal late', { star: 'variation', first: 'removal', delayed: 'request' }],
  ] as const)(
    'a second click while the first change is under way on %s: sent in turn, then shown as the service holds it',
    async (_, { star, first, delayed }) => {
      await withPage(async ({ page, problems }) => {
        const { service } = accountPage()
        await register(page, 'Fischer', newEmail())
        await study(page, 'Ruy Lopez')
        const openingStar = openingCard(page, 'Ruy Lopez').getByRole('button', { name: /favourites$/ })
        const berlin = nextMoves(page).getByRole('button', { name: /— Berlin Defense/ })
        const berlinStar = berlin.getByRole('button', { name: /variation/ })
        const clicked = star === 'opening' ? openingStar : berlinStar
        const path = star === 'opening' ? /^\/favorites(\/\d+)?$/ : /^\/favorite-variations(\/\d+)?$/
        if (first === 'removal') {
          const starred = [answered(page, 'POST', path)]
          if (star === 'variation') starred.push(answered(page, 'GET', /^\/favorites$/))
          await clicked.click()
          await Promise.all(starred)
          await expect.poll(() => isPressed(clicked)).toBe(true)
        }
        const [firstMethod, secondMethod] = first === 'add' ? ['POST', 'DELETE'] : ['DELETE', 'POST']
        const traffic = await serviceTraffic(page, service.baseUrl, { method: firstMethod, path, at: delayed })

        await clicked.click()
        await traffic.held
        await clicked.click()
        // Each click shows at once.
        const wanted = first === 'removal'
        expect(await isPressed(clicked)).toBe(wanted)
        traffic.release()
        await expect.poll(() => traffic.changes(path), { timeout: 10_000 }).toHaveLength(4)
        await traffic.idle()

        const held = await serviceFavorites(service.baseUrl, traffic.bearer())
        expect({ opening: await isPressed(openingStar), variation: await isPressed(berlinStar) }).toEqual({
          opening: held.openings.length > 0,
          variation: held.variations.length > 0,
        })
        expect(await isPressed(clicked)).toBe(wanted)
        expect(traffic.changes(path)).toEqual([
          `${firstMethod} sent`,
          `${firstMethod} answered`,
          `${secondMethod} sent`,
          `${secondMethod} answered`,
        ])
        expect(problems).toEqual([])
      })
    },
  )

  // Last: it stops the suite's service.
  test('with the service stopped, signing in says so, and the board and explorer keep working', async () => {
    await withPage(async ({ page }) => {
      await accountPage().service.stop()
      await signIn(page, 'player1@example.org', 'magician of riga')
      await dialog(page).getByText('Can’t reach the server right now. You can keep using the trainer as a guest.').waitFor()
      await shot(page, 'sign-in-offline')
      await page.keyboard.press('Escape')
      await dialog(page).waitFor({ state: 'detached' })

      await study(page, 'Sicilian Defense')
      await dragMoves(page, ['e2e4'])
      await expect.poll(() => playedMoves(page)).toEqual(['1. e4'])
      // A guest's star asks for a sign-in and changes nothing.
      await button(openingCard(page, 'Sicilian Defense'), 'Add to favourites').click()
      await dialog(page).getByRole('heading', { name: 'Sign in' }).waitFor()
      await dialog(page).getByRole('button', { name: 'Close' }).click()
      expect(await button(openingCard(page, 'Sicilian Defense'), 'Add to favourites').getAttribute('aria-pressed')).toBe('false')
    })
  })
})

const isPressed = async (star: Locator) => (await star.getAttribute('aria-pressed')) === 'true'

/**
 * The page's requests to the account service from now on, seen where they pass between the page
 * and the service: each is "sent" once it has left the page, and "answered" as its answer is
 * handed back to it, so that whatever the page sends because of an answer comes after it. (The
 * browser's own events can come out of that order: a 204's `requestfinished` was seen after the
 * request the page sent once it had the 204.) The page's first `late.method` request to a path
 * matching `late.path` is held back until `release()`: before it goes on to the service, or once
 * the service has answered it.
 */
async function serviceTraffic(page: Page, origin: string, late: { method: string; path: RegExp; at: 'request' | 'answer' }) {
  const log: { method: string; pathname: string; event: 'sent' | 'answered' }[] = []
  let open = 0
  let bearer = ''
  let holding = true
  let heldNow = () => {}
  const held = new Promise<void>((resolve) => (heldNow = resolve))
  let release = () => {}
  const released = new Promise<void>((resolve) => (release = resolve))
  const pause = () => {
    heldNow()
    return released
  }
  await page.route(
    (url) => url.origin === origin,
    async (route) => {
      const request = route.request()
      const pathname = new URL(request.url()).pathname
      const entry = (event: 'sent' | 'answered') => log.push({ method: request.method(), pathname, event })
      const held = holding && request.method() === late.method && late.path.test(pathname)
      if (held) holding = false
      open++
      entry('sent')
      bearer = request.headers().authorization ?? bearer
      try {
        if (held && late.at === 'request') await pause()
        const response = await route.fetch()
        if (held && late.at === 'answer') await pause()
        entry('answered')
        await route.fulfill({ response })
      } finally {
        open--
      }
    },
  )
  return {
    /** Resolves once the late request is held back. */
    held,
    /** Lets the late request go on. */
    release,
    /** The adds and removals on paths matching `path`, as "<method> sent" and "<method> answered". */
    changes: (path: RegExp) =>
      log
        .filter(({ method, pathname }) => (method === 'POST' || method === 'DELETE') && path.test(pathname))
        .map(({ method, event }) => `${method} ${event}`),
    /** The bearer token of the page's latest request. */
    bearer: () => bearer,
    /** Resolves once no request is in flight and the page has drawn what their answers brought. */
    async idle() {
      await expect.poll(() => open).toBe(0)
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))))
    },
  }
}

/** What the service holds for the user of `bearer`. */
async function serviceFavorites(baseUrl: string, bearer: string) {
  const list = async (path: string, key: string) => {
    const reply = await fetch(`${baseUrl}${path}`, { headers: { authorization: bearer } })
    return ((await reply.json()) as Record<string, unknown[]>)[key]!
  }
  return { openings: await list('/favorites', 'favorites'), variations: await list('/favorite-variations', 'favoriteVariations') }
}

interface PictureFile {
  name: string
  mimeType: string
  buffer: Buffer
}

/**
 * Two pictures in three stripes, red, green and blue, with the green one as the centred square:
 * a 300 × 200 PNG striped left to right and a 200 × 300 JPEG striped top to bottom.
 */
async function stripedPictures(page: Page): Promise<PictureFile[]> {
  const encoded = await page.evaluate(() =>
    (
      [
        [300, 200, 'image/png'],
        [200, 300, 'image/jpeg'],
      ] as const
    ).map(([width, height, type]) => {
      const canvas = document.createElement('canvas')
      canvas.width = width
      canvas.height = height
      const context = canvas.getContext('2d')!
      const across = width > height
      const stripes = [
        ['#ff0000', 0, 50],
        ['#00ff00', 50, 200],
        ['#0000ff', 250, 50],
      ] as const
      for (const [colour, start, length] of stripes) {
        context.fillStyle = colour
        if (across) context.fillRect(start, 0, length, height)
        else context.fillRect(0, start, width, length)
      }
      return { type, url: canvas.toDataURL(type, 0.95) }
    }),
  )
  return encoded.map(({ type, url }) => ({
    name: type === 'image/png' ? 'stripes.png' : 'stripes.jpg',
    mimeType: type,
    buffer: Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'),
  }))
}

/** The picture's size and the colour (the strongest channel) near each of its corners. */
function avatarPixels(avatar: Locator) {
  return avatar.evaluate(async (image: HTMLImageElement) => {
    await image.decode()
    const canvas = document.createElement('canvas')
    canvas.width = image.naturalWidth
    canvas.height = image.naturalHeight
    const context = canvas.getContext('2d')!
    context.drawImage(image, 0, 0)
    const inset = 4
    const points = [
      [inset, inset],
      [canvas.width - inset, inset],
      [inset, canvas.height - inset],
      [canvas.width - inset, canvas.height - inset],
    ]
    const corners = points.map(([x, y]) => {
      const [red, green, blue] = context.getImageData(x!, y!, 1, 1).data
      const strongest = Math.max(red!, green!, blue!)
      return strongest === green ? 'green' : strongest === red ? 'red' : 'blue'
    })
    return { width: canvas.width, height: canvas.height, corners }
  })
}
