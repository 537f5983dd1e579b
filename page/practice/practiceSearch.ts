import { useEffect, useState } from 'react'
import { useBookStore } from '../board'
import type { OpeningLine } from '../book'

/** The most lines one picker search asks the book for. */
export const practiceSearchLimit = 40

/**
 * A picker's search of the book. An answer is shown only while its query is still the current
 * one and the picker is still shown; the filter (a module-level test, so that it never changes)
 * applies after the cut to the limit.
 */
export function usePracticeSearch(filter?: (line: OpeningLine) => boolean) {
  const repository = useBookStore((state) => state.repository)
  const [query, setQuery] = useState('')
  const [results, setResults] = useState<readonly OpeningLine[]>([])
  const trimmed = query.trim()

  useEffect(() => {
    if (trimmed === '' || !repository) {
      setResults([])
      return
    }
    let current = true
    repository.search(trimmed, practiceSearchLimit).then(
      (answer) => {
        if (current) setResults(filter ? answer.filter(filter) : answer)
      },
      () => {},
    )
    return () => {
      current = false
    }
  }, [trimmed, repository, filter])

  return { query, setQuery, results }
}
