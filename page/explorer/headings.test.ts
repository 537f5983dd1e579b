import { expect, test } from 'vitest'
import { openingBookHeading, variationHeading } from './headings'

test('the card headings', () => {
  expect(openingBookHeading('Ruy Lopez')).toBe('Opening Book for: Ruy Lopez')
  expect(variationHeading('Berlin Defense')).toBe('Variation: Berlin Defense')
})
