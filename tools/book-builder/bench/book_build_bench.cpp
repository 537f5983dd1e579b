// The whole book build: reading the data set, playing all 35,733 moves, writing the SQLite file.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "book_builder/build_book.hpp"

namespace {

void BM_BuildBook(benchmark::State& state) {
  const auto book = std::filesystem::temp_directory_path() / "book_build_bench" / "openings.db";
  for (auto _ : state) {
    const auto summary =
        vevuru::book_builder::buildBook(VEVURU_OPENINGS_DATA, book, "1970-01-01T00:00:00.000Z");
    if (!summary) state.SkipWithError(summary.error().message.c_str());
  }
  std::filesystem::remove_all(book.parent_path());
  state.SetLabel("3,709 lines, 35,733 plies");
}
BENCHMARK(BM_BuildBook)->Unit(benchmark::kMillisecond);

}  // namespace
