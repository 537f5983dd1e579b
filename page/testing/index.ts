// Test support: the real book and engine in Node, and a main store brought to a position on them.
export { builtBookSources, loadBuiltEngine, openBuiltBook } from './nodeBook'
export { storeAfter, type StoreSetup } from './storeOnBook'
