import { createHash } from 'node:crypto'
import { readdir, readFile } from 'node:fs/promises'
import { createServer, type ServerResponse } from 'node:http'
import type { AddressInfo } from 'node:net'
import path from 'node:path'

// The desktop shell's policy for its pages, with the hashes of the scripts it serves appended to
// script-src as the shell appends them.
const contentSecurityPolicy = (scriptHashes: string, connectSource?: string) =>
  `default-src 'self'; script-src 'self' 'wasm-unsafe-eval' ${scriptHashes}; style-src 'self' 'unsafe-inline'; ` +
  `img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self'${connectSource ? ` ${connectSource}` : ''}`

const mimeTypes: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.db': 'application/vnd.sqlite3',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
}

export interface StaticServerOptions {
  /** Paths answered with 404, as if the file had not been built. */
  missing?: readonly string[]
  /**
   * The account service's origin, admitted for connections as the shell's policy admits it;
   * asked for at every answer, since a test may start the service after this server.
   */
  connectSource?: () => string
}

export interface StaticServer {
  /** "http://127.0.0.1:<port>" */
  origin: string
  close(): Promise<void>
}

/**
 * Serves a built page on 127.0.0.1 the way the desktop shell does: a file by its path, the page's
 * index.html for every path that names no file, and the shell's content security policy with the
 * hashes of the page's scripts on every HTML answer.
 */
export async function serveStatic(root: string, options: StaticServerOptions = {}): Promise<StaticServer> {
  const folder = path.resolve(root)
  // Read at the first answer: a test may build the page into the folder after this server starts.
  let hashes: Promise<string> | undefined
  const policy = async () => contentSecurityPolicy(await (hashes ??= scriptHashes(folder)), options.connectSource?.())
  const missing = new Set(options.missing ?? [])

  const server = createServer((request, response) => {
    const pathname = decodePath(new URL(request.url ?? '/', 'http://host').pathname)
    if (missing.has(pathname)) {
      response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found')
      return
    }
    void policy().then((text) => answer(response, folder, pathname, text))
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve, reject) => {
        server.closeAllConnections()
        server.close((error) => (error ? reject(error) : resolve()))
      }),
  }
}

async function answer(response: ServerResponse, folder: string, pathname: string, policy: string) {
  const requested = path.resolve(folder, `.${pathname}`)
  // Anything outside the folder, or no file at all, gets the page itself.
  const candidates = requested.startsWith(folder + path.sep) ? [requested] : []
  candidates.push(path.join(folder, 'index.html'))
  for (const file of candidates) {
    const body = await readFile(file).catch(() => null)
    if (!body) continue
    const type = mimeTypes[path.extname(file)] ?? 'application/octet-stream'
    const headers: Record<string, string> = { 'Content-Type': type }
    if (type === 'text/html') headers['Content-Security-Policy'] = policy
    response.writeHead(200, headers).end(body)
    return
  }
  response.writeHead(500, { 'Content-Type': 'text/plain' }).end(`asset not found: ${pathname}`)
}

function decodePath(pathname: string): string {
  try {
    return decodeURIComponent(pathname)
  } catch {
    return pathname
  }
}

async function scriptHashes(folder: string): Promise<string> {
  const entries = await readdir(folder, { recursive: true, withFileTypes: true })
  const scripts = entries.filter((entry) => entry.isFile() && /\.m?js$/.test(entry.name))
  const hashes = await Promise.all(
    scripts.map(async (entry) => {
      const digest = createHash('sha256').update(await readFile(path.join(entry.parentPath, entry.name)))
      return `'sha256-${digest.digest('base64')}'`
    }),
  )
  return hashes.join(' ')
}
