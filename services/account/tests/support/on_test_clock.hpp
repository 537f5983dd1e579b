// The service in the test's own process, with its data in a folder of its own and on a clock the
// test moves.
#pragma once

#include <functional>
#include <memory>

#include "in_process_service.hpp"
#include "manual_clock.hpp"
#include "temp_dir.hpp"

namespace vevuru::account::testing {

struct OnTestClock {
  // `set` changes the options (lifetimes, limits) before the service starts.
  explicit OnTestClock(const std::function<void(Options&)>& set = [](Options&) {}) {
    Options options = InProcessService::optionsFor(data.path());
    set(options);
    service = std::make_unique<InProcessService>(options, clock);
  }
  TempDir data;
  ManualClock clock;
  std::unique_ptr<InProcessService> service;
};

}  // namespace vevuru::account::testing
