// The whole page as the product builds it, with its main store within reach of the browser
// tests, for what no control of the page can do at a chosen moment: start a line replay under a
// paused clock, set up a position in one step, ask for a line the book does not hold.
import '../../../../page/styles.css'
import { bookStore } from '../../../../page/board'
import { renderPage } from '../../../../page/app'

Object.assign(window, { bookStore })
renderPage()
