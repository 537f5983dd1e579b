// Shapes of the engine's answers, each with the TypeScript type it describes, so that a type and
// the check of a value against it come from one declaration.

/** A described value: `problems` lists where a value differs from it ("" when it matches). */
export interface Shape<T> {
  readonly problems: (value: unknown, at: string) => string[]
  /** Never set: it carries the described type. */
  readonly type?: T
}

export type TypeOf<S> = S extends Shape<infer T> ? T : never

const kind = (expected: string, matches: (value: unknown) => boolean): Shape<never> => ({
  problems: (value, at) => (matches(value) ? [] : [`${at}: expected ${expected}, got ${JSON.stringify(value)}`]),
})

export const text = kind('a text', (value) => typeof value === 'string') as Shape<string>
export const integer = kind('an integer', Number.isInteger) as Shape<number>
/** 32-bit integers in a typed array, as the engine's compact answers hold them. */
export const int32Words = kind('32-bit words', (value) => value instanceof Int32Array) as Shape<Int32Array>

/** One of the given texts. */
export function oneOf<const L extends string>(...literals: readonly L[]): Shape<L> {
  return kind(literals.map((literal) => JSON.stringify(literal)).join(' or '), (value) =>
    literals.includes(value as L),
  ) as Shape<L>
}

export function list<T>(item: Shape<T>): Shape<readonly T[]> {
  return {
    problems: (value, at) =>
      Array.isArray(value)
        ? value.flatMap((element, index) => item.problems(element, `${at}[${index}]`))
        : [`${at}: expected a list, got ${JSON.stringify(value)}`],
  }
}

/** A member that may be missing. */
export interface Optional<T> extends Shape<T> {
  readonly optional: true
}

export function optional<T>(shape: Shape<T>): Optional<T> {
  return { ...shape, optional: true }
}

type Members = Record<string, Shape<unknown>>
type RequiredKeys<M extends Members> = { [K in keyof M]: M[K] extends Optional<unknown> ? never : K }[keyof M]
type OptionalKeys<M extends Members> = Exclude<keyof M, RequiredKeys<M>>
type RecordOf<M extends Members> = {
  readonly [K in RequiredKeys<M>]: TypeOf<M[K]>
} & {
  readonly [K in OptionalKeys<M>]?: TypeOf<M[K]>
}

/** An object with exactly these members; a member the shape does not name is a difference too. */
export function record<M extends Members>(members: M): Shape<{ [K in keyof RecordOf<M>]: RecordOf<M>[K] }> {
  return {
    problems: (value, at) => {
      if (typeof value !== 'object' || value === null || Array.isArray(value)) {
        return [`${at}: expected an object, got ${JSON.stringify(value)}`]
      }
      const object = value as Record<string, unknown>
      const known = Object.entries(members).flatMap(([key, shape]) =>
        key in object || !('optional' in shape) ? shape.problems(object[key], `${at}.${key}`) : [],
      )
      const unknown = Object.keys(object)
        .filter((key) => !(key in members))
        .map((key) => `${at}.${key}: not in the type`)
      return [...known, ...unknown]
    },
  }
}
