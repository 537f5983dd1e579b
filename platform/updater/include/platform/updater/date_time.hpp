#pragma once

#include <string>
#include <string_view>

namespace vevuru::platform::updater {

// An RFC 3339 date-time as its parts; the offset is in minutes east of UTC.
struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string fraction;  // the digits after the decimal point, if any
  int offsetMinutes = 0;

  // Throws std::invalid_argument with the reason when the text is no RFC 3339 date-time.
  static DateTime parse(std::string_view text);
  // "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)"
  std::string toRfc3339() const;
};

}  // namespace vevuru::platform::updater
