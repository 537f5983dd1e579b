// Serving each asset of the tests' fixture table, the real book among them: decompression
// included, as on every request.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/app/asset_server.hpp"
#include "platform/app/embedded_asset_table.hpp"
#include "platform/app/private_origin.hpp"

namespace {

using namespace vevuru;

const platform::EmbeddedAssetTable& table() {
  static const platform::EmbeddedAssetTable assets(platform::embeddedAssets());
  return assets;
}

void serve(benchmark::State& state, std::string address) {
  static const platform::SecuritySettings security{
      .csp =
          "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; "
          "style-src 'self' 'unsafe-inline'; connect-src 'self'"};
  const platform::AssetServer server(table(), security);
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto response = server.serve(address);
    bytes = response.body.size();
    benchmark::DoNotOptimize(response.body.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void decompress(benchmark::State& state, std::string key) {
  for (auto _ : state) {
    auto bytes = table().get(key);
    benchmark::DoNotOptimize(bytes->data());
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (const auto& entry : platform::embeddedAssets().entries) {
    const std::string key(entry.key);
    benchmark::RegisterBenchmark(("decompress " + key).c_str(), decompress, key)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("serve " + key).c_str(), serve,
                                 std::string(platform::kPrivateOrigin) + key)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
