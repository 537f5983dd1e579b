import { useEffect, useState } from 'react'
import { useStore, type StoreApi } from 'zustand'

/**
 * A screen's own store, made when the screen is shown and discarded with it: discarding cancels
 * its pending move and drops the answers still on their way.
 */
export function useScreenStore<S extends { attach(): () => void }>(create: () => StoreApi<S>) {
  const [store] = useState(create)
  useEffect(() => store.getState().attach(), [store])
  const select = <T,>(selector: (state: S) => T): T => useStore(store, selector)
  // The actions are made once with the store and never replaced.
  return { select, actions: store.getState() }
}
