import { describe, expect, test } from 'vitest'
import { arrowGeometry, knightCorner, squareCentre, type ArrowGeometry, type Point } from './arrowGeometry'
import type { BoardOrientation } from './bookStore'

const geometryOf = (from: string, to: string, orientation: BoardOrientation, isKnight: boolean) =>
  arrowGeometry(squareCentre(from, orientation), squareCentre(to, orientation), isKnight)

/** The point turned by 180 degrees about the board's centre. */
const turned = (point: Point): Point => ({ x: 8 - point.x, y: 8 - point.y })

function expectPoints(actual: readonly Point[], expected: readonly Point[]) {
  expect(actual).toHaveLength(expected.length)
  actual.forEach((point, index) => {
    expect(point.x).toBeCloseTo(expected[index]!.x, 9)
    expect(point.y).toBeCloseTo(expected[index]!.y, 9)
  })
}

function expectGeometry(actual: ArrowGeometry, expected: ArrowGeometry) {
  expectPoints(actual.points, expected.points)
  expectPoints(actual.head, expected.head)
  expectPoints([actual.badge], [expected.badge])
}

describe('squareCentre', () => {
  test.each([
    ['a1', 'white', { x: 0.5, y: 7.5 }],
    ['h8', 'white', { x: 7.5, y: 0.5 }],
    ['e4', 'white', { x: 4.5, y: 4.5 }],
    ['a1', 'black', { x: 7.5, y: 0.5 }],
    ['h8', 'black', { x: 0.5, y: 7.5 }],
    ['g1', 'black', { x: 1.5, y: 0.5 }],
  ] as const)('%s with %s at the bottom', (square, orientation, centre) => {
    expect(squareCentre(square, orientation)).toEqual(centre)
  })
})

describe('knightCorner', () => {
  test.each([
    // Two squares up, then one across: the long leg is vertical.
    [{ x: 6.5, y: 7.5 }, { x: 5.5, y: 5.5 }, { x: 6.5, y: 5.5 }],
    // Two squares across, then one up: the long leg is horizontal.
    [{ x: 6.5, y: 7.5 }, { x: 4.5, y: 6.5 }, { x: 4.5, y: 7.5 }],
  ])('from %j to %j turns at %j', (from, to, corner) => {
    expect(knightCorner(from, to)).toEqual(corner)
  })
})

describe('arrowGeometry', () => {
  // g1f3 with White at the bottom: up from g1 along the file, then left onto f3, the head on the short leg.
  const knightWhite: ArrowGeometry = {
    points: [
      { x: 6.5, y: 7.18 },
      { x: 6.5, y: 5.5 },
      { x: 6.03, y: 5.5 },
    ],
    head: [
      { x: 5.58, y: 5.5 },
      { x: 6.03, y: 5.29 },
      { x: 6.03, y: 5.71 },
    ],
    badge: { x: 6.13, y: 5.1 },
  }

  test('a knight with White at the bottom is an L with the head on the short leg', () => {
    expectGeometry(geometryOf('g1', 'f3', 'white', true), knightWhite)
  })

  test('with Black at the bottom the same knight arrow and its badge are turned by 180 degrees', () => {
    expectGeometry(geometryOf('g1', 'f3', 'black', true), {
      points: knightWhite.points.map(turned),
      head: knightWhite.head.map(turned) as [Point, Point, Point],
      badge: turned(knightWhite.badge),
    })
  })

  test('any other piece gets a straight arrow', () => {
    expectGeometry(geometryOf('e2', 'e4', 'white', false), {
      points: [
        { x: 4.5, y: 6.18 },
        { x: 4.5, y: 5.03 },
      ],
      head: [
        { x: 4.5, y: 4.58 },
        { x: 4.71, y: 5.03 },
        { x: 4.29, y: 5.03 },
      ],
      badge: { x: 4.9, y: 5.13 },
    })
  })

  test('an arrow onto its own square stays finite', () => {
    const centre = squareCentre('d4', 'white')
    const geometry = arrowGeometry(centre, centre, false)
    for (const point of [...geometry.points, ...geometry.head, geometry.badge]) {
      expect(Number.isFinite(point.x) && Number.isFinite(point.y)).toBe(true)
    }
  })
})
