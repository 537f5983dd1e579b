// Test support: the real book and engine in Node, and a main store brought to a position on them.
export { builtBookSources, builtEngineBinary, loadBuiltEngine, openBuiltBook } from './nodeBook'
export { storeAfter } from './storeOnBook'
