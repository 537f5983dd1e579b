import { expect, test } from 'vitest'
import { createPracticeStore } from './practiceStore'

test.each([
  { name: 'opening a closed dialog', open: false, act: 'openPractice', after: true, publishes: true },
  { name: 'opening an open dialog', open: true, act: 'openPractice', after: true, publishes: false },
  { name: 'closing an open dialog', open: true, act: 'closePractice', after: false, publishes: true },
  { name: 'closing a closed dialog', open: false, act: 'closePractice', after: false, publishes: false },
] as const)('$name', ({ open, act, after, publishes }) => {
  const store = createPracticeStore()
  store.setState({ open })
  let published = 0
  store.subscribe(() => (published += 1))
  store.getState()[act]()
  expect([store.getState().open, published > 0]).toEqual([after, publishes])
})
