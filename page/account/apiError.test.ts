import { describe, expect, it } from 'vitest'
import { ApiError, describeAuthError } from './apiError'

describe('describeAuthError', () => {
  it.each([
    [new ApiError(0, 'offline', 'Failed to fetch', true), 'Can’t reach the server right now. You can keep using the trainer as a guest.'],
    [new ApiError(401, 'invalid_credentials', 'Wrong e-mail or password.'), 'Wrong e-mail or password.'],
    [new ApiError(503, 'http_503', 'Service Unavailable'), 'Service Unavailable'],
    [new SyntaxError('Unexpected token < in JSON'), 'Unexpected token < in JSON'],
    ['a thrown text', 'Something went wrong. Please try again.'],
    [undefined, 'Something went wrong. Please try again.'],
  ])('describes %o as %j', (error, sentence) => {
    expect(describeAuthError(error)).toBe(sentence)
  })

  it('keeps the fields of an ApiError', () => {
    const error = new ApiError(0, 'offline', 'Network request failed', true)
    expect(error).toMatchObject({ name: 'ApiError', status: 0, code: 'offline', offline: true })
    expect(error).toBeInstanceOf(Error)
  })
})
