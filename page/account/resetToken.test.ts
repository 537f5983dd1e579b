import { describe, expect, it } from 'vitest'
import { readResetToken } from './resetToken'

describe('readResetToken', () => {
  it.each([
    ['?reset_token=abc123', 'abc123'],
    ['?x=1&reset_token=a%2Bb%20c', 'a+b c'],
    ['?reset_token=', null],
    ['?other=1', null],
    ['', null],
    ['?reset_token=first&reset_token=second', 'first'],
  ])('reads %j as %j', (query, token) => {
    expect(readResetToken(query)).toBe(token)
  })
})
