// The build time the book records in its meta table.
#pragma once

#include <string>

#include "book_builder/build_error.hpp"
#include "chess/result.hpp"

namespace vevuru::book_builder {

// Without SOURCE_DATE_EPOCH the book is stamped with the Unix epoch, so that the same data set
// always gives the same bytes.
inline constexpr const char* defaultImportedAt = "1970-01-01T00:00:00.000Z";

// sourceDateEpoch: the value of SOURCE_DATE_EPOCH (whole seconds since 1970), or nullptr when
// unset. Returns ISO 8601 UTC with milliseconds, e.g. "2026-06-17T00:38:43.000Z".
chess::Result<std::string, BuildError> importedAtFrom(const char* sourceDateEpoch);

}  // namespace vevuru::book_builder
