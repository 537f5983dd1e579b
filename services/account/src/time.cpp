#include "account/time.hpp"

#include <chrono>

namespace vevuru::account {

namespace {

// Writes `value` as `width` decimal digits ending at `end`.
void putDigits(char* end, int width, long long value) {
  for (int i = 1; i <= width; ++i, value /= 10) end[-i] = static_cast<char>('0' + value % 10);
}

}  // namespace

// By the calendar of std::chrono rather than gmtime, which takes the process's time-zone lock on
// every call and makes the threads that answer lists wait for each other.
std::string isoTime(Millis millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> time{milliseconds(millis)};
  const sys_days day = floor<days>(time);
  const year_month_day date(day);
  const hh_mm_ss clock(time - day);
  std::string text = "0000-00-00T00:00:00.000Z";
  putDigits(&text[4], 4, static_cast<int>(date.year()));
  putDigits(&text[7], 2, static_cast<unsigned>(date.month()));
  putDigits(&text[10], 2, static_cast<unsigned>(date.day()));
  putDigits(&text[13], 2, clock.hours().count());
  putDigits(&text[16], 2, clock.minutes().count());
  putDigits(&text[19], 2, clock.seconds().count());
  putDigits(&text[23], 3, clock.subseconds().count());
  return text;
}

}  // namespace vevuru::account
