// Time of day as the service stores it (milliseconds since 1970) and shows it; it is read from
// the service's Clock (clock.hpp).
#pragma once

#include <cstdint>
#include <string>

namespace vevuru::account {

using Millis = std::int64_t;

// ISO 8601 in UTC with milliseconds and "Z", e.g. "2026-12-16T09:58:24.123Z".
std::string isoTime(Millis millis);

}  // namespace vevuru::account
