import {
  arrowGeometry,
  arrowShaftWidth,
  badgeBaselineDrop,
  badgeOutlineWidth,
  badgeRadius,
  badgeTextSize,
  badgeWidth,
  squareCentre,
  type Point,
} from './arrowGeometry'
import { arrowColours, type BookArrow } from './bookArrows'
import type { BoardOrientation } from './bookStore'

const pointList = (points: readonly Point[]) => points.map(({ x, y }) => `${x},${y}`).join(' ')

/** One book-move arrow in board coordinates, with its count badge when more than one line is behind it. */
export function BookArrowShape({ arrow, orientation }: { arrow: BookArrow; orientation: BoardOrientation }) {
  const colour = arrowColours[arrow.color]
  const { points, head, badge } = arrowGeometry(
    squareCentre(arrow.from, orientation),
    squareCentre(arrow.to, orientation),
    arrow.isKnight,
  )
  const width = badgeWidth(arrow.count)
  return (
    <g>
      <g opacity={0.5}>
        <polyline
          points={pointList(points)}
          fill="none"
          stroke={colour}
          strokeWidth={arrowShaftWidth}
          strokeLinecap="round"
          strokeLinejoin="round"
        />
        <polygon points={pointList(head)} fill={colour} />
      </g>
      {arrow.count > 1 && (
        <g opacity={0.95}>
          <rect
            x={badge.x - width / 2}
            y={badge.y - badgeRadius}
            width={width}
            height={2 * badgeRadius}
            rx={badgeRadius}
            fill="#0f172a"
            stroke={colour}
            strokeWidth={badgeOutlineWidth}
          />
          <text
            x={badge.x}
            y={badge.y + badgeBaselineDrop}
            textAnchor="middle"
            fontSize={badgeTextSize}
            fontWeight={700}
            className="tabular-nums"
            fill="#e2e8f0"
          >
            {arrow.count}
          </text>
        </g>
      )}
    </g>
  )
}
