// Admitting one call of the page, and building the allowlist as start-up does.

#include <benchmark/benchmark.h>

#include "config/command_permissions.hpp"
#include "platform/app/command_authority.hpp"

namespace {

using namespace vevuru;

void admit(benchmark::State& state, const char* command, const char* page) {
  const platform::CommandAuthority authority(config::permissionCatalogue(),
                                             config::commandAllowlist());
  for (auto _ : state) {
    auto refusal = authority.refusal({command, page, "main", "main"});
    benchmark::DoNotOptimize(refusal);
  }
}
BENCHMARK_CAPTURE(admit, granted, "plugin:updater|download_and_install",
                  "vevuru://localhost/index.html");
BENCHMARK_CAPTURE(admit, not_granted, "plugin:process|exit", "vevuru://localhost/index.html");
BENCHMARK_CAPTURE(admit, remote_page, "plugin:updater|check", "https://example.org/");

void buildAuthority(benchmark::State& state) {
  for (auto _ : state) {
    const platform::CommandAuthority authority(config::permissionCatalogue(),
                                               config::commandAllowlist());
    benchmark::DoNotOptimize(&authority);
  }
}
BENCHMARK(buildAuthority);

}  // namespace

BENCHMARK_MAIN();
