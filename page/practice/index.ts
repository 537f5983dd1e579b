export { PracticeButton } from './PracticeButton'
export { PracticeDialog } from './PracticeDialog'
export { practiceStore, usePracticeStore, type PracticeStore } from './practiceStore'
