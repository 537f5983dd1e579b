export { shellBridge, type ShellBridge } from './bridge'
