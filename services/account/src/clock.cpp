/*
 * Supplies one process-wide Clock that reads the system clock as milliseconds since the epoch and
 * the steady clock as a time point.
 */
#include "account/clock.hpp"

namespace vevuru::account {
namespace {

class SystemClock final : public Clock {
 public:
  Millis now() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
  std::chrono::steady_clock::time_point steady() const override {
    return std::chrono::steady_clock::now();
  }
};

}  // namespace

const Clock& systemClock() {
  static const SystemClock clock;
  return clock;
}

}  // namespace vevuru::account
