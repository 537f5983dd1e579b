/*
 * Turns a SOURCE_DATE_EPOCH value into a UTC timestamp written as year-month-day, 'T',
 * hours:minutes:seconds, ".000Z". An unset variable gives defaultImportedAt. A value that is not a
 * plain whole number from 0 to the end of year 9999 is refused, and the message quotes the value.
 */
#include "book_builder/imported_at.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace vevuru::book_builder {

chess::Result<std::string, BuildError> importedAtFrom(const char* sourceDateEpoch) {
  if (sourceDateEpoch == nullptr) return std::string(defaultImportedAt);
  // Up to the last second of year 9999, the last that four year digits can show.
  constexpr long long kLatest = 253'402'300'799;
  long long seconds = -1;
  const char* end = sourceDateEpoch + std::strlen(sourceDateEpoch);
  // from_chars accepts no leading '+' or space. A leading '-' parses but is refused by the range
  // test, and stop must reach end, so trailing text is refused too.
  const auto [stop, error] = std::from_chars(sourceDateEpoch, end, seconds);
  // stop == sourceDateEpoch catches the empty string.
  if (error != std::errc{} || stop != end || stop == sourceDateEpoch || seconds < 0 ||
      seconds > kLatest) {
    return chess::fail(
        BuildError{"SOURCE_DATE_EPOCH must be whole seconds since 1970-01-01 UTC, found \"" +
                   std::string(sourceDateEpoch) + "\""});
  }
  using namespace std::chrono;
  const sys_seconds instant{std::chrono::seconds(seconds)};
  // Flooring to whole days splits the instant into a date and the time of day. For example 86399
  // gives 1970-01-01T23:59:59.000Z.
  const sys_days day = floor<days>(instant);
  const year_month_day date{day};
  const hh_mm_ss time{instant - day};
  // Because the year is capped at four digits, the formatted text is at most 24 characters.
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02lld.000Z",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return std::string(text);
}

}  // namespace vevuru::book_builder
