import './styles.css'
import { renderPage } from './board/renderPage'

renderPage()
