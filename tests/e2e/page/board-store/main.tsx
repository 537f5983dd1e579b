// The whole page as the product builds it, with its main store within reach of the browser
// tests, for switches that have no control on the page yet (the explorer's "Show Overlay").
import '../../../../page/styles.css'
import { bookStore } from '../../../../page/board/bookStore'
import { renderPage } from '../../../../page/board/renderPage'

Object.assign(window, { bookStore })
renderPage()
