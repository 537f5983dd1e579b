/*
 * Reads the system clock in milliseconds since the Unix epoch and writes such a count as ISO 8601
 * UTC text with milliseconds.
 */
#include "account/Time.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vevuru::account {

Millis nowMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string isoTime(Millis millis) {
  // Whole seconds go to gmtime_r and the remainder to the fraction: 5123 gives
  // 1970-01-01T00:00:05.123Z.
  const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis % 1000));
  return text;
}

}  // namespace vevuru::account
