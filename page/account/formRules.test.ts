import { createServer, type AddressInfo } from 'node:net'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { startAccountService, type AccountService } from '../../tests/e2e/page/support/accountService'
import type { AuthModalMode } from './authStore'
import { createAuthStore } from './authStore'
import { authFormRules, fieldErrors, fieldRules, submitForm, type FieldRule, type FormValues } from './formRules'
import { createAuthStorage, memoryBackend } from './sessionStorage'

describe('field rules', () => {
  it.each([
    ['email', 'a@b.c', null],
    ['email', 'player@example.org', null],
    ['email', 'a@bc', 'Enter a valid email.'],
    ['email', 'a b@c.d', 'Enter a valid email.'],
    ['email', 'a@b.c ', 'Enter a valid email.'],
    ['email', '@b.c', 'Enter a valid email.'],
    ['email', '', 'Enter a valid email.'],
    ['signInPassword', 'x', null],
    ['signInPassword', '', 'Password is required.'],
    ['displayName', 'Al', null],
    ['displayName', ' A ', 'Name must be at least 2 characters.'],
    ['displayName', '𝔸𝔹', null],
    ['newPassword', '        ', null],
    ['newPassword', '1234567', 'Use at least 8 characters.'],
  ] as const)('%s rule on %j gives %j', (rule, value, error) => {
    expect((fieldRules[rule] as FieldRule)(value, {})).toBe(error)
  })

  it.each([
    [{ password: 'abcdefgh', confirm: 'abcdefgh' }, null],
    [{ password: 'abcdefgh', confirm: 'abcdefgh ' }, 'Passwords don’t match.'],
    [{ password: 'abcdefgh', confirm: '' }, 'Passwords don’t match.'],
  ])('confirmation of %j gives %j', (values, error) => {
    expect(fieldRules.confirmation(values.confirm, values)).toBe(error)
  })
})

describe('the forms against the account store and our account service', () => {
  let service: AccountService
  beforeAll(async () => {
    service = await startAccountService()
  })
  afterAll(() => service.stop())

  const newStore = (pendingResetToken: string | null = null) => {
    const storage = createAuthStorage({ refreshToken: memoryBackend(new Map()), user: memoryBackend(new Map()) })
    const store = createAuthStore({ baseUrl: service.baseUrl, storage, launchQuery: () => '' })
    store.setState({ pendingResetToken })
    return store
  }

  // One account that the sign-in cases use, made through the registration form itself.
  beforeAll(async () => {
    const store = newStore()
    const values = { displayName: '  Mira  ', email: 'mira@example.org', password: 'correct horse' }
    expect(await submitForm(authFormRules.register, values, store.getState())).toBe(true)
    expect(store.getState()).toMatchObject({ status: 'authenticated', user: { displayName: 'Mira' } })
  })

  interface Case {
    mode: AuthModalMode
    values: FormValues
    errors: Record<string, string>
    /** null: nothing is sent; else the action's outcome and the store's error sentence. */
    outcome: null | { result: boolean; authError: string | null }
    pendingResetToken?: string
  }
  const cases: [string, Case][] = [
    [
      'an empty sign-in form',
      {
        mode: 'login',
        values: {},
        errors: { email: 'Enter a valid email.', password: 'Password is required.' },
        outcome: null,
      },
    ],
    [
      'a sign-in with a wrong password',
      {
        mode: 'login',
        values: { email: 'mira@example.org', password: 'wrong horse' },
        errors: {},
        outcome: { result: false, authError: 'The email or password is incorrect.' },
      },
    ],
    [
      'a sign-in as registered',
      {
        mode: 'login',
        values: { email: 'mira@example.org', password: 'correct horse' },
        errors: {},
        outcome: { result: true, authError: null },
      },
    ],
    [
      'a registration with a one-letter name',
      {
        mode: 'register',
        values: { displayName: 'M', email: 'm@example.org', password: '12345678' },
        errors: { displayName: 'Name must be at least 2 characters.' },
        outcome: null,
      },
    ],
    [
      'a registration with a short password and no e-mail',
      {
        mode: 'register',
        values: { displayName: 'Mo', password: '1234567' },
        errors: { email: 'Enter a valid email.', password: 'Use at least 8 characters.' },
        outcome: null,
      },
    ],
    [
      'a reset link request for an address without an account',
      { mode: 'forgot', values: { email: 'nobody@example.org' }, errors: {}, outcome: { result: true, authError: null } },
    ],
    [
      'a reset link request for no address',
      { mode: 'forgot', values: { email: 'nobody' }, errors: { email: 'Enter a valid email.' }, outcome: null },
    ],
    [
      'a new password that the confirmation does not match',
      {
        mode: 'reset',
        values: { password: 'abcdefgh', confirm: 'abcdefgi' },
        errors: { confirm: 'Passwords don’t match.' },
        outcome: null,
        pendingResetToken: 'unknown-token',
      },
    ],
    [
      'a new password with a token the service does not know',
      {
        mode: 'reset',
        values: { password: 'abcdefgh', confirm: 'abcdefgh' },
        errors: {},
        outcome: { result: false, authError: 'This reset link is invalid or has expired.' },
        pendingResetToken: 'unknown-token',
      },
    ],
    [
      'a new password with no token pending',
      { mode: 'reset', values: { password: 'abcdefgh', confirm: 'abcdefgh' }, errors: {}, outcome: { result: false, authError: null } },
    ],
  ]

  it.each(cases)('%s', async (_, { mode, values, errors, outcome, pendingResetToken }) => {
    const form = authFormRules[mode]
    const store = newStore(pendingResetToken ?? null)
    let wasBusy = false
    store.subscribe((state) => (wasBusy ||= state.authBusy))

    expect(fieldErrors(form, values)).toEqual(errors)
    const result = await submitForm(form, values, store.getState())
    expect(result).toBe(outcome?.result ?? null)
    expect(store.getState().authError).toBe(outcome?.authError ?? null)
    // Busy only while a request of the store is in flight: a form that sends nothing never makes it busy.
    const sent = outcome !== null && (mode !== 'reset' || pendingResetToken !== undefined)
    expect(wasBusy).toBe(sent)
    expect(store.getState().authBusy).toBe(false)
  })

  it('describes an unreachable service in the form’s error box sentence', async () => {
    // A port held by a listener that drops every connection: a port freed by a stopped service
    // could meanwhile be taken by another suite's server, which may never answer.
    const unreachable = createServer((socket) => socket.destroy())
    await new Promise<void>((resolve) => unreachable.listen(0, '127.0.0.1', resolve))
    try {
      const baseUrl = `http://127.0.0.1:${(unreachable.address() as AddressInfo).port}`
      const storage = createAuthStorage({ refreshToken: memoryBackend(new Map()), user: memoryBackend(new Map()) })
      const store = createAuthStore({ baseUrl, storage, launchQuery: () => '' })
      const values = { email: 'mira@example.org', password: 'correct horse' }
      expect(await submitForm(authFormRules.login, values, store.getState())).toBe(false)
      expect(store.getState().authError).toBe(
        'Can’t reach the server right now. You can keep using the trainer as a guest.',
      )
    } finally {
      unreachable.close()
    }
  })
})
