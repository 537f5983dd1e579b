// The account store as the page makes it (the page's own session storage backends), pointed at
// the account service named by the address ("?service=<origin>"), within reach of the tests.
import { createAuthStore } from '../../../../page/account'

const service = new URLSearchParams(location.search).get('service')
if (!service) throw new Error('Open this page with ?service=<the account service’s origin>.')
Object.assign(window, { authStore: createAuthStore({ baseUrl: service }) })
