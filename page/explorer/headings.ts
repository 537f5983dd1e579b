// The headings of the explorer's cards.

export function openingBookHeading(name: string): string {
  return `Opening Book for: ${name}`
}

export function variationHeading(name: string): string {
  return `Variation: ${name}`
}
