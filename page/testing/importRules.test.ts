import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { afterEach, describe, expect, test } from 'vitest'
import { caseTwins, folderLayers, importViolations } from './importRules'

const repoRoot = fileURLToPath(new URL('../..', import.meta.url))

describe('the page folders', () => {
  test('import each other only downward and only through their public modules', () => {
    expect(importViolations(path.join(repoRoot, 'page'), [path.join(repoRoot, 'tests/e2e/page')])).toEqual([])
  })

  test('hold no two paths that differ only in case', () => {
    expect(['page', 'tests/e2e/page'].flatMap((tree) => caseTwins(path.join(repoRoot, tree)))).toEqual([])
  })

  test('form layers without a cycle', () => {
    const reaches = (from: string, to: string, seen = new Set<string>()): boolean =>
      (folderLayers[from] ?? []).some((next) => next === to || (!seen.has(next) && seen.add(next) && reaches(next, to, seen)))
    expect(Object.keys(folderLayers).filter((folder) => reaches(folder, folder))).toEqual([])
  })
})

describe('importViolations', () => {
  let root: string
  afterEach(() => rmSync(root, { recursive: true, force: true }))

  /** A small page tree: each entry a file (relative to the tree) and its text. */
  function tree(files: Record<string, string>) {
    root = mkdtempSync(path.join(tmpdir(), 'page-imports-'))
    mkdirSync(path.join(root, 'e2e'))
    for (const [name, text] of Object.entries(files)) {
      mkdirSync(path.dirname(path.join(root, name)), { recursive: true })
      writeFileSync(path.join(root, name), text)
    }
    return importViolations(path.join(root, 'page'), [path.join(root, 'e2e')])
  }

  const index = "export const x = 1\n"
  test.each([
    ['downward through the public module', { 'page/board/a.ts': "import { x } from '../book'\n" }, []],
    ['the public module named as a file', { 'page/board/a.ts': "import { x } from '../book/index'\n" }, []],
    ['files of one folder, directly', { 'page/board/a.ts': "import { y } from './b'\n" }, []],
    ['a test through the test support', { 'page/book/a.test.ts': "import { y } from '../testing'\n" }, []],
    ['packages and the style sheet', { 'page/main.tsx': "import 'react'\nimport './styles.css'\nimport '../x'\n" }, []],
    [
      'upward',
      { 'page/book/a.ts': "import { y } from '../board'\n" },
      ['page/book/a.ts -> ../board: book may not import board'],
    ],
    [
      'sideways between subsystems',
      { 'page/account/a.ts': "export { y } from '../practice'\n" },
      ['page/account/a.ts -> ../practice: account may not import practice'],
    ],
    [
      'into another folder past its public module',
      { 'page/explorer/a.tsx': "import type { Y } from '../board/bookStore'\n" },
      ['page/explorer/a.tsx -> ../board/bookStore: another folder is imported only through its public module (board/index.ts)'],
    ],
    [
      'a dynamic import into another folder past its public module',
      { 'page/app/a.ts': "const m = import('../book/engine')\n" },
      ['page/app/a.ts -> ../book/engine: another folder is imported only through its public module (book/index.ts)'],
    ],
    [
      "a folder's own public module from inside",
      { 'page/board/a.ts': "import { y } from '.'\n" },
      ["page/board/a.ts -> .: a folder's own files import each other directly, not through its public module"],
    ],
    [
      'the test support from the page itself',
      { 'page/board/a.ts': "import { y } from '../testing'\n" },
      ['page/board/a.ts -> ../testing: board may not import testing'],
    ],
    [
      'a folder outside the layers',
      { 'page/extras/a.ts': "import { x } from '../book'\n" },
      ['page/extras/a.ts -> (any): the folder "extras" has no place among the page\'s folder layers'],
    ],
    [
      'the page entry past the composition root',
      { 'page/main.tsx': "import { y } from './board'\n" },
      ['page/main.tsx -> ./board: the page entry may not import board'],
    ],
    [
      'a browser test past a public module',
      { 'e2e/main.tsx': "import { y } from '../page/app/renderPage'\nimport { z } from '../page/board'\n" },
      ['e2e/main.tsx -> ../page/app/renderPage: another folder is imported only through its public module (app/index.ts)'],
    ],
  ] as const)('%s', (_, files, expected) => {
    const folders = ['book', 'board', 'practice', 'testing'].map((folder) => [`page/${folder}/index.ts`, index])
    expect(tree({ ...Object.fromEntries(folders), ...files })).toEqual(expected)
  })
})

describe('caseTwins', () => {
  let root: string
  afterEach(() => rmSync(root, { recursive: true, force: true }))

  test.each([
    [
      'a component beside its logic module',
      ['practice/MatchMode.tsx', 'practice/matchMode.ts'],
      [['practice/MatchMode.tsx', 'practice/matchMode.ts']],
    ],
    ['a folder beside a module', ['board/index.ts', 'Board.tsx'], [['Board.tsx', 'board']]],
    ['two files of any kind', ['styles.css', 'Styles.css'], [['Styles.css', 'styles.css']]],
    ['a module and its type declarations', ['engine.d.ts', 'Engine.ts'], [['Engine.ts', 'engine.d.ts']]],
    ['one name with two extensions', ['lines.ts', 'lines.tsx'], []],
    ['one name in two folders', ['explorer/look.tsx', 'account/look.tsx'], []],
    ['names that differ past the case', ['bookStore.ts', 'bookStores.ts'], []],
  ] as const)('%s', (_, files, expected) => {
    root = mkdtempSync(path.join(tmpdir(), 'page-case-'))
    for (const name of files) {
      mkdirSync(path.dirname(path.join(root, name)), { recursive: true })
      writeFileSync(path.join(root, name), '')
    }
    expect(caseTwins(root)).toEqual(expected)
  })
})
