import './styles.css'
import { renderPage } from './app'

renderPage()
