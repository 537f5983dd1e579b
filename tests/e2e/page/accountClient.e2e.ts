// The account client against our real account service (through a recording pass-through, so
// that the tests see every request that reaches it), and against a scripted server for the
// faults the real service never shows.
import type { ServerResponse } from 'node:http'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { AccountApiClient, ApiError, UnexpectedReplyError, type TokenPair } from '../../../page/account'
import {
  passTo,
  startAccountService,
  startTestServer,
  type AccountService,
  type Script,
  type SeenRequest,
} from './support/accountService'

/** The client's token callbacks over two plain fields, with every renewal handed over. */
function tokenHolder(accessToken: string | null, refreshToken: string | null) {
  const holder = {
    accessToken,
    refreshToken,
    renewals: [] as TokenPair[],
    callbacks: {
      getAccessToken: () => holder.accessToken,
      getRefreshToken: () => holder.refreshToken,
      onTokensRefreshed(pair: TokenPair) {
        holder.renewals.push(pair)
        holder.accessToken = pair.accessToken
        holder.refreshToken = pair.refreshToken
      },
    },
  }
  return holder
}

/** "METHOD /path", with " +bearer" when the request carried an access token. */
const described = (requests: SeenRequest[]) =>
  requests.map((r) => `${r.method} ${r.path}${r.authorization?.startsWith('Bearer ') ? ' +bearer' : ''}`)

let emails = 0
/** Registers a new user on the service and gives the reply (its tokens and user). */
async function newSession(baseUrl: string) {
  const reply = await fetch(`${baseUrl}/auth/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: `client${++emails}@vevuru.test`, password: 'a test password', displayName: 'Tess' }),
  })
  expect(reply.status).toBe(201)
  return (await reply.json()) as TokenPair
}

const outcome = (promise: Promise<unknown>) =>
  promise.then(
    (value) => ({ value }),
    (error: unknown) => ({ error }),
  )

const json = (response: ServerResponse, status: number, body: unknown, statusText?: string) =>
  response.writeHead(status, statusText, { 'Content-Type': 'application/json' }).end(JSON.stringify(body))

const freshPair = { accessToken: 'renewed-access', refreshToken: 'renewed-refresh' }
/** A token the service refuses, as it refuses an access token whose lifetime has run out. */
const refusedToken = 'not-a-token-of-this-service'

let service: AccountService
beforeAll(async () => {
  service = await startAccountService()
})
afterAll(() => service.stop())

type Held = 'session' | 'none' | 'refused'
interface Case {
  name: string
  /** Null: the real service. */
  script: Script | null
  access: Held
  refresh: Held
  call(client: AccountApiClient): Promise<unknown>
  /** What the call completes with, or a check of what it fails with. */
  value?: unknown
  error?: (error: unknown) => void
  requests: string[]
  renewals: number
}

const refusedBy = (status: number, code: string, message: string) => (error: unknown) => {
  expect(error).toBeInstanceOf(ApiError)
  expect(error).toMatchObject({ name: 'ApiError', status, code, message, offline: false })
}

const cases: Case[] = [
  {
    name: 'no access token and no refresh token: sent without the header, its 401 reported as sent',
    script: null, access: 'none', refresh: 'none',
    call: (client) => client.getFavorites(),
    error: refusedBy(401, 'unauthorized', 'Please sign in again.'),
    requests: ['GET /favorites'], renewals: 0,
  },
  {
    name: 'no access token but a refresh token: one refresh, and the retry carries the new token',
    script: null, access: 'none', refresh: 'session',
    call: (client) => client.getFavorites(),
    value: [],
    requests: ['GET /favorites', 'POST /auth/refresh', 'GET /favorites +bearer'], renewals: 1,
  },
  {
    name: 'a refused access token is renewed once',
    script: null, access: 'refused', refresh: 'session',
    call: (client) => client.getCustomOpenings(),
    value: [],
    requests: ['GET /custom-openings +bearer', 'POST /auth/refresh', 'GET /custom-openings +bearer'], renewals: 1,
  },
  {
    name: 'a failed refresh fails the call with the first reply',
    script: null, access: 'refused', refresh: 'refused',
    call: (client) => client.me(),
    error: refusedBy(401, 'unauthorized', 'Please sign in again.'),
    requests: ['GET /auth/me +bearer', 'POST /auth/refresh'], renewals: 0,
  },
  {
    name: 'a 401 to an operation without a bearer token never refreshes',
    script: null, access: 'session', refresh: 'session',
    call: (client) => client.login({ email: 'nobody@vevuru.test', password: 'not the password' }),
    error: (error) => expect(error).toMatchObject({ name: 'ApiError', status: 401, offline: false }),
    requests: ['POST /auth/login'], renewals: 0,
  },
  {
    name: 'the explicit refresh gives the new pair to its caller only',
    script: null, access: 'none', refresh: 'none',
    call: (client) => newSession(service.baseUrl).then(({ refreshToken }) => client.refresh({ refreshToken })),
    value: expect.objectContaining({ accessToken: expect.any(String), refreshToken: expect.any(String) }),
    requests: ['POST /auth/refresh'], renewals: 0,
  },
  {
    name: 'a custom opening id holding "/" and a space is percent-encoded in the path',
    script: null, access: 'session', refresh: 'session',
    call: (client) => client.deleteCustomOpening('a/b c'),
    error: (error) => expect(error).toMatchObject({ name: 'ApiError', status: 404 }),
    requests: ['DELETE /custom-openings/a%2Fb%20c +bearer'], renewals: 0,
  },
  {
    name: 'an HTML error body keeps http_<status> and the status text',
    script: (_, response) => response.writeHead(502, 'Bad Gateway', { 'Content-Type': 'text/html' }).end('<h1>oops</h1>'),
    access: 'none', refresh: 'none',
    call: (client) => client.forgotPassword({ email: 'a@vevuru.test' }),
    error: refusedBy(502, 'http_502', 'Bad Gateway'),
    requests: ['POST /auth/forgot-password'], renewals: 0,
  },
  {
    name: 'an HTML error body without a status text says which status failed',
    script: (_, response) => response.writeHead(500, '', { 'Content-Type': 'text/html' }).end('<p>down</p>'),
    access: 'none', refresh: 'none',
    call: (client) => client.forgotPassword({ email: 'a@vevuru.test' }),
    error: refusedBy(500, 'http_500', 'Request failed with status 500'),
    requests: ['POST /auth/forgot-password'], renewals: 0,
  },
  {
    name: 'an empty code and error keep http_<status> and the status text',
    script: (_, response) => json(response, 409, { error: '', code: '' }, 'Conflict'),
    access: 'none', refresh: 'none',
    call: (client) => client.register({ email: 'a@vevuru.test', password: 'p', displayName: 'A' }),
    error: refusedBy(409, 'http_409', 'Conflict'),
    requests: ['POST /auth/register'], renewals: 0,
  },
  {
    name: 'a code and error of other types change nothing',
    script: (_, response) => json(response, 400, { error: 7, code: ['bad'] }, 'Bad Request'),
    access: 'none', refresh: 'none',
    call: (client) => client.resetPassword({ token: 't', password: 'p' }),
    error: refusedBy(400, 'http_400', 'Bad Request'),
    requests: ['POST /auth/reset-password'], renewals: 0,
  },
  {
    name: 'a 204 reply completes with nothing',
    script: (_, response) => response.writeHead(204).end(),
    access: 'session', refresh: 'session',
    call: (client) => client.removeFavorite(42),
    value: undefined,
    requests: ['DELETE /favorites/42 +bearer'], renewals: 0,
  },
  {
    name: 'a success reply that is not JSON fails with the JSON reader’s error',
    script: (_, response) => response.writeHead(200, { 'Content-Type': 'text/html' }).end('<html>'),
    access: 'session', refresh: 'session',
    call: (client) => client.getFavorites(),
    error: (error) => expect(error).toBeInstanceOf(SyntaxError),
    requests: ['GET /favorites +bearer'], renewals: 0,
  },
  {
    name: 'a success reply without the list the page reads is a failure, not an empty list',
    script: (_, response) => json(response, 200, { favourites: [] }),
    access: 'session', refresh: 'session',
    call: (client) => client.getFavorites(),
    error: (error) => expect(error).toBeInstanceOf(UnexpectedReplyError),
    requests: ['GET /favorites +bearer'], renewals: 0,
  },
  {
    name: 'a retry that meets 401 again fails with the second reply, after exactly one refresh',
    script: (request, response) => {
      if (request.path === '/auth/refresh') return json(response, 200, freshPair)
      const first = !request.authorization?.endsWith(freshPair.accessToken)
      json(response, 401, { error: first ? 'first refusal' : 'second refusal', code: 'unauthorized' }, 'Unauthorized')
    },
    access: 'session', refresh: 'session',
    call: (client) => client.getFavoriteVariations(),
    error: refusedBy(401, 'unauthorized', 'second refusal'),
    requests: ['GET /favorite-variations +bearer', 'POST /auth/refresh', 'GET /favorite-variations +bearer'], renewals: 1,
  },
  {
    name: 'a network failure during the retry is offline; the new tokens stay handed over',
    script: (request, response, cut) => {
      if (request.path === '/auth/refresh') return json(response, 200, freshPair)
      if (request.authorization?.endsWith(freshPair.accessToken)) return cut()
      json(response, 401, { error: 'expired', code: 'unauthorized' })
    },
    access: 'session', refresh: 'session',
    call: (client) => client.getFavorites(),
    error: (error) => expect(error).toMatchObject({ name: 'ApiError', status: 0, code: 'offline', offline: true }),
    requests: ['GET /favorites +bearer', 'POST /auth/refresh', 'GET /favorites +bearer'], renewals: 1,
  },
  {
    name: 'an empty refresh reply is a failed refresh',
    script: (request, response) =>
      request.path === '/auth/refresh' ? response.writeHead(200).end() : json(response, 401, { error: 'expired' }),
    access: 'session', refresh: 'session',
    call: (client) => client.getFavorites(),
    error: refusedBy(401, 'http_401', 'expired'),
    requests: ['GET /favorites +bearer', 'POST /auth/refresh'], renewals: 0,
  },
]

describe('AccountApiClient', () => {
  it.each(cases)('$name', async (c) => {
    const server = await startTestServer(c.script ?? passTo(service.baseUrl))
    try {
      const session = c.script ? { accessToken: 'held-access', refreshToken: 'held-refresh' } : await newSession(service.baseUrl)
      const token = (held: Held, own: string) =>
        held === 'session' ? own : held === 'refused' ? refusedToken : null
      const holder = tokenHolder(token(c.access, session.accessToken), token(c.refresh, session.refreshToken))
      const result = await outcome(c.call(new AccountApiClient(server.baseUrl, holder.callbacks)))
      if (c.error) {
        expect(result).toHaveProperty('error')
        c.error((result as { error: unknown }).error)
      } else {
        expect(result).toEqual({ value: c.value })
      }
      expect(described(server.seen)).toEqual(c.requests)
      expect(holder.renewals).toHaveLength(c.renewals)
      if (c.renewals > 0) expect(holder.refreshToken).not.toBe(session.refreshToken)
    } finally {
      await server.close()
    }
  })

  it('fails at once as offline when the service cannot be reached, without a refresh', async () => {
    const closed = await startTestServer(() => {})
    await closed.close()
    const holder = tokenHolder('some-access', 'some-refresh')
    const result = await outcome(new AccountApiClient(closed.baseUrl, holder.callbacks).getFavorites())
    expect(result).toEqual({ error: expect.objectContaining({ status: 0, code: 'offline', offline: true }) })
    expect((result as { error: ApiError }).error.message).not.toBe('')
    expect(holder.renewals).toEqual([])
  })
})

describe('renewals that meet', () => {
  it('three bearer loads with a refused access token share one refresh and all succeed', async () => {
    const recorder = await startTestServer(passTo(service.baseUrl))
    try {
      const session = await newSession(service.baseUrl)
      const holder = tokenHolder(refusedToken, session.refreshToken)
      const client = new AccountApiClient(recorder.baseUrl, holder.callbacks)

      const lists = await Promise.all([client.getFavorites(), client.getFavoriteVariations(), client.getCustomOpenings()])

      expect(lists).toEqual([[], [], []])
      expect(described(recorder.seen).filter((request) => request === 'POST /auth/refresh')).toHaveLength(1)
      expect(holder.renewals).toHaveLength(1)
      await expect(client.me()).resolves.toMatchObject({ displayName: 'Tess' })
    } finally {
      await recorder.close()
    }
  })
})
