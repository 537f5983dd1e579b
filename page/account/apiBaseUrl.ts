// Both are build settings (see the Makefile): the account service's origin, and whether this is
// a release build.
declare const __ACCOUNT_API_BASE_URL__: string
declare const __RELEASE_BUILD__: boolean

/** A build whose settings cannot serve the product; it stops the page's start-up. */
export class ConfigurationError extends Error {
  override readonly name = 'ConfigurationError'
}

/** The account service's base URL, as the build set it. */
export function resolveApiBaseUrl(builtIn: string = __ACCOUNT_API_BASE_URL__, release: boolean = __RELEASE_BUILD__): string {
  if (release && (builtIn.includes('localhost') || builtIn.includes('127.0.0.1'))) {
    throw new ConfigurationError(
      `This release build points at a local account service (${builtIn}). Set ACCOUNT_API_BASE_URL ` +
        'to the deployed account service’s HTTPS origin before building the release.',
    )
  }
  return builtIn
}
