import { spawn } from 'node:child_process'
import { existsSync } from 'node:fs'
import { mkdtemp, readFile, rm } from 'node:fs/promises'
import { createServer, request as httpRequest, type IncomingMessage, type ServerResponse } from 'node:http'
import type { AddressInfo } from 'node:net'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { createInterface } from 'node:readline'

/** Our account service as the native build leaves it. */
export const accountServiceBinary = path.resolve(
  process.env.NATIVE_DIR ?? 'build/native',
  'services/account/vevuru-account-service',
)

export interface AccountService {
  /** "http://127.0.0.1:<port>" */
  baseUrl: string
  /**
   * The reset links the service "mailed" to the address, as `<email> <link>` lines of its outbox.
   * Waits for the first, up to a stall's ceiling: the service writes a link just after it answered
   * the request.
   */
  mailedTo(email: string): Promise<string[]>
  /** Ends the service (SIGTERM) and removes its data. */
  stop(): Promise<void>
}

export interface AccountServiceOptions {
  /** Page origins granted CORS. */
  origins?: readonly string[]
  /** How long after its rotation a refresh token may come back for a lost pair. */
  refreshGraceSeconds?: number
}

/** Starts a real account service on a free loopback port with a new, empty data folder. */
export async function startAccountService(options: AccountServiceOptions = {}): Promise<AccountService> {
  if (!existsSync(accountServiceBinary)) throw new Error(`${accountServiceBinary} is not built: run \`make\` first.`)
  const data = await mkdtemp(path.join(tmpdir(), 'account-service-'))
  const args = ['--listen', '127.0.0.1:0', '--data', data]
  for (const origin of options.origins ?? []) args.push('--origin', origin)
  if (options.refreshGraceSeconds !== undefined) args.push('--refresh-grace', String(options.refreshGraceSeconds))
  const child = spawn(accountServiceBinary, args, { stdio: ['ignore', 'pipe', 'inherit'] })
  const exited = new Promise<void>((resolve) => child.once('exit', () => resolve()))

  const baseUrl = await new Promise<string>((resolve, reject) => {
    const lines = createInterface({ input: child.stdout })
    lines.on('line', (line) => {
      const found = /^listening on (http:\/\/127\.0\.0\.1:\d+)$/.exec(line)
      if (found) resolve(found[1]!)
    })
    child.once('exit', (code) => reject(new Error(`the account service ended with ${code} before listening`)))
  })
  return {
    baseUrl,
    async mailedTo(email) {
      for (let waited = 0; ; waited += 50) {
        const lines = (await readFile(path.join(data, 'outbox.txt'), 'utf8').catch(() => '')).split('\n')
        const mailed = lines.filter((line) => line.startsWith(`${email} `))
        if (mailed.length > 0 || waited >= 30_000) return mailed
        await new Promise((resolve) => setTimeout(resolve, 50))
      }
    },
    async stop() {
      child.kill('SIGTERM')
      await exited
      await rm(data, { recursive: true, force: true })
    },
  }
}

/** One request as it reached a test server. */
export interface SeenRequest {
  method: string
  path: string
  authorization: string | undefined
  body: string
}

export interface TestServer {
  baseUrl: string
  /** Every request so far, in arrival order. */
  seen: SeenRequest[]
  close(): Promise<void>
}

/** What a scripted server does with a request: answer it, or cut the connection. */
export type Script = (request: SeenRequest, response: ServerResponse, cut: () => void) => unknown

/**
 * A server on 127.0.0.1 that records every request and hands it to the script: a scripted
 * server forces the faults the real service never shows, and a pass-through script lets the
 * tests count what reaches the real service.
 */
export async function startTestServer(script: Script): Promise<TestServer> {
  const seen: SeenRequest[] = []
  const server = createServer(async (incoming, response) => {
    const body = await readBody(incoming)
    const request = {
      method: incoming.method ?? 'GET',
      path: incoming.url ?? '/',
      authorization: incoming.headers.authorization,
      body,
    }
    seen.push(request)
    await script(request, response, () => incoming.socket.destroy())
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    baseUrl: `http://127.0.0.1:${port}`,
    seen,
    close: () =>
      new Promise<void>((resolve, reject) => {
        server.closeAllConnections()
        server.close((error) => (error ? reject(error) : resolve()))
      }),
  }
}

/**
 * How an answer fails to reach the page: the request cut before it reaches the service, or the
 * service's answer cut as it goes out (before its first byte or after half its body), or a 500 in
 * its place.
 */
export type Loss = 'never sent on' | 'no byte' | 'half the body' | 'a 500'

/** Where a pass-through may wait: before it sends a request on, or before it hands a reply back. */
export interface PassHooks {
  beforeRequest?: (request: SeenRequest) => Promise<void>
  beforeReply?: (request: SeenRequest) => Promise<void>
  /** Whether the request's answer is lost, and how; asked once per request as it arrives. */
  loss?: (request: SeenRequest) => Loss | undefined
}

/** A script that passes every request on to the service at `target` and its reply back. */
export function passTo(target: string, hooks: PassHooks = {}): Script {
  return async (request, response, cut) => {
    const loss = hooks.loss?.(request)
    if (loss === 'never sent on') return cut()
    await hooks.beforeRequest?.(request)
    const headers: Record<string, string> = {}
    if (request.authorization) headers.authorization = request.authorization
    if (request.body) headers['content-type'] = 'application/json'
    const forwarded = httpRequest(new URL(request.path, target), { method: request.method, headers, agent: false }, async (reply) => {
      const body = await readBody(reply)
      await hooks.beforeReply?.(request)
      if (loss === 'no byte') return cut()
      if (loss === 'a 500') return response.writeHead(500, { 'content-type': 'application/json' }).end('{"error":"lost"}')
      response.writeHead(reply.statusCode ?? 502, reply.statusMessage, reply.headers)
      if (loss === 'half the body') response.write(body.slice(0, body.length >> 1), cut)
      else response.end(body)
    })
    forwarded.on('error', () => response.destroy())
    forwarded.end(request.body)
  }
}

function readBody(incoming: IncomingMessage): Promise<string> {
  return new Promise((resolve) => {
    const chunks: Buffer[] = []
    incoming.on('data', (chunk: Buffer) => chunks.push(chunk))
    incoming.on('end', () => resolve(Buffer.concat(chunks).toString('utf8')))
  })
}
