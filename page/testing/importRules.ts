// The rules by which the folders of the page import each other, a reader that finds every
// import breaking them, and one that finds the paths an import could mistake for each other.
import { readdirSync, readFileSync, statSync } from 'node:fs'
import path from 'node:path'
import ts from 'typescript'

/**
 * The folders each page folder may import, top to bottom: the composition root above every
 * subsystem, the page's own look (`ui`), the book and the shell's bridge below every one, and
 * between subsystems only downward. `testing` serves the tests alone.
 */
export const folderLayers: Readonly<Record<string, readonly string[]>> = {
  app: ['practice', 'explorer', 'account', 'updates', 'board', 'ui', 'book'],
  practice: ['explorer', 'account', 'board', 'ui', 'book'],
  explorer: ['board', 'ui', 'book'],
  account: ['board', 'ui', 'book', 'shell'],
  updates: ['board', 'ui', 'book', 'shell'],
  board: ['ui', 'book'],
  ui: ['book'],
  book: [],
  shell: [],
  testing: ['board', 'book'],
}

/** The page's entry files at the top of the page folder, which start the composition root. */
const entryFolder = ''
const entryImports = ['app']

const testFolder = 'testing'
const sourceFile = /\.tsx?$/
const testFile = /\.(test|bench|e2e)\.tsx?$/

/** A source file: its path, and whether the folder rules count it as the page's own code or a test's. */
interface Source {
  readonly file: string
  readonly isTest: boolean
}

function sourcesIn(folder: string, isTest: boolean): Source[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((name) => sourceFile.test(name) && !name.endsWith('.d.ts'))
    .map((name) => ({ file: path.join(folder, name), isTest: isTest || testFile.test(name) }))
}

/** The page folder that holds or is `target` ('' for a file at the top), or null outside the page. */
function folderOf(pageDir: string, target: string): string | null {
  const relative = path.relative(pageDir, target)
  if (relative.startsWith('..') || path.isAbsolute(relative)) return null
  const parts = relative.split(path.sep)
  const isTopFile = parts.length === 1 && !statSync(target, { throwIfNoEntry: false })?.isDirectory()
  return isTopFile ? entryFolder : parts[0]!
}

function isPublicModule(pageDir: string, folder: string, target: string): boolean {
  const withoutExtension = target.replace(sourceFile, '')
  const folderPath = path.join(pageDir, folder)
  return withoutExtension === folderPath || withoutExtension === path.join(folderPath, 'index')
}

/**
 * Every import that breaks the rules, as "importing file -> import text: why", for the page's
 * files in `pageDir` and the test files in `testDirs`, which import the page like any outside
 * code: only through a folder's public module.
 */
export function importViolations(pageDir: string, testDirs: readonly string[] = []): string[] {
  const sources = [...sourcesIn(pageDir, false), ...testDirs.flatMap((dir) => sourcesIn(dir, true))]
  const violations: string[] = []
  for (const { file, isTest } of sources) {
    const from = folderOf(pageDir, file)
    const report = (specifier: string, why: string) =>
      violations.push(`${path.relative(path.dirname(pageDir), file)} -> ${specifier}: ${why}`)
    if (from !== null && from !== entryFolder && !(from in folderLayers)) {
      report('(any)', `the folder "${from}" has no place among the page's folder layers`)
      continue
    }
    const { importedFiles } = ts.preProcessFile(readFileSync(file, 'utf8'), true, true)
    for (const { fileName: specifier } of importedFiles) {
      if (!specifier.startsWith('.')) continue
      const target = path.resolve(path.dirname(file), specifier)
      const to = folderOf(pageDir, target)
      // The page's own top-level files (its style sheet) are no folder's.
      if (to === entryFolder) continue
      if (to === null || to === from) {
        if (to !== null && isPublicModule(pageDir, to, target)) {
          report(specifier, "a folder's own files import each other directly, not through its public module")
        }
        continue
      }
      if (!isPublicModule(pageDir, to, target)) {
        report(specifier, `another folder is imported only through its public module (${to}/index.ts)`)
      }
      if (from === null) continue
      const allowed = from === entryFolder ? entryImports : folderLayers[from]!
      const allowedForTests = to === testFolder && isTest
      if (!allowed.includes(to) && !allowedForTests) {
        report(specifier, `${from || 'the page entry'} may not import ${to}`)
      }
    }
  }
  return violations
}

/** What an import names a source file by: its path without the extension. */
const moduleSuffix = /(\.d)?\.tsx?$/

/**
 * The paths under `root` (files and folders, relative to it) that differ only in case once a
 * source file's extension is dropped, one group each, such as "practice/MatchMode.tsx" and
 * "practice/matchMode.ts": on a case-insensitive disk an import of either may find the other.
 */
export function caseTwins(root: string): string[][] {
  const byName = new Map<string, string[]>()
  for (const entry of readdirSync(root, { recursive: true, encoding: 'utf8' }).sort()) {
    const key = entry.replace(moduleSuffix, '').toLowerCase()
    byName.set(key, [...(byName.get(key) ?? []), entry])
  }
  const spelledApart = (paths: readonly string[]) =>
    new Set(paths.map((entry) => entry.replace(moduleSuffix, ''))).size > 1
  return [...byName.values()].filter(spelledApart)
}
