const looks = {
  /** A thin emerald ring while focused, and a large clear mark. */
  large: {
    input: 'pr-9 focus:ring-1 focus:ring-emerald-500 focus:outline-none',
    clear: 'inset-y-0 right-0 flex items-center px-3 text-lg leading-none',
  },
  /** An emerald outline while focused, and a clear mark in the size of the text around it. */
  regular: {
    input: 'pr-8 focus:outline focus:outline-emerald-500',
    clear: 'top-1/2 right-2 -translate-y-1/2',
  },
} as const

export interface SearchFieldProps {
  value: string
  onChange: (text: string) => void
  placeholder: string
}

/**
 * A one-line search field that reports every edit as typed. While it holds any text (blanks
 * count) a clear button "×" at its right end empties it.
 */
export function SearchField({
  value,
  onChange,
  placeholder,
  look = 'large',
}: SearchFieldProps & { look?: keyof typeof looks }) {
  const { input, clear } = looks[look]
  return (
    <div className="relative">
      <input
        type="text"
        value={value}
        placeholder={placeholder}
        onChange={(event) => onChange(event.target.value)}
        // Opening names and ECO codes are no words of a dictionary.
        spellCheck={false}
        autoComplete="off"
        className={`w-full rounded-md border border-slate-700 bg-slate-800 py-2 pl-3 text-sm text-slate-100 placeholder:text-slate-500 focus:border-emerald-500 ${input}`}
      />
      {value !== '' && (
        <button
          type="button"
          aria-label="Clear search"
          onClick={() => onChange('')}
          className={`absolute text-slate-400 hover:text-slate-200 ${clear}`}
        >
          ×
        </button>
      )}
    </div>
  )
}
