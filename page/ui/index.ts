// The page's own look: the pieces that several subsystems draw alike, and the way the page writes
// moves, so that a change of look is made in one place.
export { CloseButton } from './CloseButton'
export { EcoBadge } from './EcoBadge'
export { LineButton, type LineButtonProps } from './LineButton'
export { ModalFrame } from './ModalFrame'
export { firstMovesText, fullLineText, moveLabel } from './moveText'
export { SearchField, type SearchFieldProps } from './SearchField'
