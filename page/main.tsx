import { renderPage } from './app'

renderPage()
