// Writes the layout's table (layout_words.json) as the C++ header wasm_layout/words.hpp: each
// record a struct with an enum of its words' places, each flag set a struct of its bits, in the
// table's order. JSON objects keep the order of their members in JavaScript, so the page reads the
// same table in the same order; CMake's own JSON reader sorts them, which is why this is a script.
//
//   node words_header.mjs <layout_words.json> <words.hpp>
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'

const [tablePath, headerPath] = process.argv.slice(2)
const table = JSON.parse(readFileSync(tablePath, 'utf8'))

// "nameRank" -> "kNameRank"
const constant = (name) => `k${name[0].toUpperCase()}${name.slice(1)}`
const comment = (text) => `// ${text}.`

const records = Object.entries(table.records).map(([name, { about, words }]) => {
  const places = Object.entries(words).map(([word, meaning]) => `    ${constant(word)},  // ${meaning}`)
  return [
    comment(about),
    `struct ${name} {`,
    '  enum Word : std::size_t {',
    ...places,
    '  };',
    `  static constexpr std::size_t kWords = ${places.length};`,
    '};',
  ]
})

const flagSets = Object.entries(table.flags).map(([name, { about, flags }]) => {
  const bits = Object.entries(flags).map(
    ([flag, meaning], bit) => `  static constexpr std::int32_t ${constant(flag)} = 1 << ${bit};  // ${meaning}`,
  )
  if (bits.length > 31) throw new Error(`${tablePath}: ${name} has more flags than a word holds`)
  return [
    comment(about),
    `struct ${name} {`,
    ...bits,
    '  // Every flag of the set.',
    `  static constexpr std::int32_t kAll = (1 << ${bits.length}) - 1;`,
    '};',
  ]
})

const header = [
  `// Generated from engine/wasm/layout/layout_words.json by words_header.mjs: change the table.`,
  comment(table.about),
  '#pragma once',
  '',
  '#include <cstddef>',
  '#include <cstdint>',
  '',
  'namespace vevuru::wasm::layout {',
  '',
  ...[...records, ...flagSets].flatMap((lines) => [...lines, '']),
  '}  // namespace vevuru::wasm::layout',
  '',
].join('\n')

// Written only when it changes, so that an unchanged table rebuilds nothing.
let before = null
try {
  before = readFileSync(headerPath, 'utf8')
} catch {}
if (before !== header) {
  mkdirSync(path.dirname(headerPath), { recursive: true })
  writeFileSync(headerPath, header)
}
