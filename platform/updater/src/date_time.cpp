/*
 * Parses RFC 3339 date-times with a small cursor-based reader and prints them back. Parsing runs
 * strictly left to right, consuming each field's digits and separators in order, and any mismatch
 * throws std::invalid_argument naming what was expected. Calendar and clock ranges are checked
 * only after the whole text has been consumed. Printing rebuilds the text from the parts and keeps
 * the fraction digits exactly as read.
 */
#include "platform/updater/date_time.hpp"

#include <cstdio>
#include <stdexcept>

namespace vevuru::platform::updater {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // Reads exactly count digits, so "2024-1-05" fails at the month; "07" read with a count of 2
  // gives 7.
  int digits(int count, const char* field) {
    int value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9')
        throw std::invalid_argument(std::string("expected the digits of the ") + field);
      value = value * 10 + (text_[at_++] - '0');
    }
    return value;
  }
  // Consumes one character that must be in allowed; "Tt " lets a T, a t or a space split the date
  // from the time.
  void expect(std::string_view allowed, const char* what) {
    if (at_ >= text_.size() || allowed.find(text_[at_]) == std::string_view::npos)
      throw std::invalid_argument(std::string("expected ") + what);
    ++at_;
  }
  // Consumes c only when it comes next and never throws, so callers can try one alternative after
  // another.
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  // Reads any number of digits, possibly none; the caller decides whether an empty run is an
  // error.
  std::string digitRun() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return std::string(text_.substr(start, at_ - start));
  }
  bool done() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

bool leapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must already be 1 to 12, and parse checks that first. Example: 1900 is divisible by
  // 100 but not by 400, so its February has 28 days, while 2000 gets 29.
  return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

DateTime DateTime::parse(std::string_view text) {
  Reader in(text);
  DateTime t;
  t.year = in.digits(4, "year");
  in.expect("-", "'-' after the year");
  t.month = in.digits(2, "month");
  in.expect("-", "'-' after the month");
  t.day = in.digits(2, "day");
  in.expect("Tt ", "'T' between the date and the time");
  t.hour = in.digits(2, "hour");
  in.expect(":", "':' after the hour");
  t.minute = in.digits(2, "minute");
  in.expect(":", "':' after the minute");
  t.second = in.digits(2, "second");
  if (in.take('.')) {
    t.fraction = in.digitRun();
    if (t.fraction.empty()) throw std::invalid_argument("expected the digits of the fraction");
  }
  // Z or z means an offset of 0. Otherwise a sign is required: "+05:30" gives 330 and "-05:30"
  // gives -330.
  if (!in.take('Z') && !in.take('z')) {
    const bool west = in.take('-');
    if (!west && !in.take('+')) throw std::invalid_argument("expected a time zone offset");
    const int hours = in.digits(2, "offset hours");
    in.expect(":", "':' in the offset");
    const int minutes = in.digits(2, "offset minutes");
    if (hours > 23 || minutes > 59) throw std::invalid_argument("offset out of range");
    t.offsetMinutes = (west ? -1 : 1) * (hours * 60 + minutes);
  }
  // Checked before any range, so extra characters fail as trailing input even when a field is also
  // out of range.
  if (!in.done()) throw std::invalid_argument("trailing input");
  if (t.month < 1 || t.month > 12) throw std::invalid_argument("month out of range");
  if (t.day < 1 || t.day > daysInMonth(t.year, t.month))
    throw std::invalid_argument("day out of range");
  // A leap second (60) is a valid RFC 3339 second.
  if (t.hour > 23 || t.minute > 59 || t.second > 60)
    throw std::invalid_argument("time out of range");
  return t;
}

std::string DateTime::toRfc3339() const {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day, hour, minute,
                second);
  std::string out = text;
  if (!fraction.empty()) out += "." + fraction;
  // An offset of 0 prints as Z, so "+00:00" and "-00:00" come back as Z; -330 prints as "-05:30".
  if (offsetMinutes == 0) return out + "Z";
  const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
  std::snprintf(text, sizeof text, "%c%02d:%02d", offsetMinutes < 0 ? '-' : '+', magnitude / 60,
                magnitude % 60);
  return out + text;
}

}  // namespace vevuru::platform::updater
