import { useStore } from 'zustand'
import { createStore, type StoreApi } from 'zustand/vanilla'

export interface PracticeStore {
  /** The practice dialog is shown. */
  open: boolean
  openPractice(): void
  closePractice(): void
}

export function createPracticeStore(): StoreApi<PracticeStore> {
  return createStore<PracticeStore>()((set, get) => ({
    open: false,
    openPractice: () => {
      if (!get().open) set({ open: true })
    },
    closePractice: () => {
      if (get().open) set({ open: false })
    },
  }))
}

/** The page's one practice store. */
export const practiceStore: StoreApi<PracticeStore> = createPracticeStore()

export function usePracticeStore<T>(selector: (state: PracticeStore) => T): T {
  return useStore(practiceStore, selector)
}

export type PracticeModeKey = 'blind' | 'match' | 'challenge'

export interface PracticeMode {
  readonly key: PracticeModeKey
  readonly title: string
  readonly blurb: string
}

/** The three modes, in the order the dialog lists them. */
export const practiceModes: readonly PracticeMode[] = [
  {
    key: 'blind',
    title: 'Blind Mode',
    blurb: 'Complete a selected variation from memory — first as White, then as Black. The moves stay hidden.',
  },
  {
    key: 'match',
    title: 'Match Mode',
    blurb: 'Watch a line play out, then identify which variation it was. Build a streak.',
  },
  {
    key: 'challenge',
    title: 'Challenge Mode',
    blurb: 'Play the correct book moves from a random side in a random variation of your chosen opening.',
  },
]
