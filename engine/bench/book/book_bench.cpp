// The book engine on the real book: building the index once per page, classifying at every move.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "book/book_index.hpp"
#include "book/classifier.hpp"
#include "test_support/book_file.hpp"
#include "test_support/name_order.hpp"
#include "test_support/played_input.hpp"

namespace {

using namespace vevuru;

// The real book's lines, which view the position keys of this one copy of the book.
const std::vector<book::OpeningLine>& bookLines() {
  static const book::BookLines book = [] {
    book::BookLines read = test_support::readBookFile(VEVURU_OPENINGS_DB);
    test_support::rankNames(read.lines);
    return read;
  }();
  return book.lines;
}

const book::BookIndex& bookIndex() {
  static const book::BookIndex index = book::buildBookIndex({bookLines(), {}});
  return index;
}

void BM_BuildBookIndex(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    book::BookLines book{bookLines(), {}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(book::buildBookIndex(std::move(book)));
  }
}
BENCHMARK(BM_BuildBookIndex)->Unit(benchmark::kMillisecond);

// A custom book whose lines all start with a different first move: the build stays linear in the
// children of one node (the real book has at most 20).
void BM_BuildBookIndexWideRoot(benchmark::State& state) {
  book::BookLines wide;
  wide.lines.resize(static_cast<std::size_t>(state.range(0)));
  for (std::size_t k = 0; k < wide.lines.size(); ++k) {
    book::OpeningLine& line = wide.lines[k];
    line.id = static_cast<int>(k + 1);
    line.family = line.name = wide.texts.keep("Line " + std::to_string(k + 1));
    line.uci = line.san = line.epdPerPly = {wide.texts.keep("m" + std::to_string(k))};
    line.plyCount = 1;
    line.nameRank = line.id;
  }
  for (auto _ : state) {
    state.PauseTiming();
    book::BookLines book{wide.lines, {}};
    state.ResumeTiming();
    benchmark::DoNotOptimize(book::buildBookIndex(std::move(book)));
  }
}
BENCHMARK(BM_BuildBookIndexWideRoot)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond);

// The worst case: every line of the book is collected, once for the list and once per first move.
void BM_ClassifyStartPosition(benchmark::State& state) {
  const book::ClassificationInput input = test_support::playedInput({});
  const book::BookIndex& index = bookIndex();
  for (auto _ : state) benchmark::DoNotOptimize(book::classifyPosition(input, index));
}
BENCHMARK(BM_ClassifyStartPosition)->Unit(benchmark::kMicrosecond);

void BM_ClassifyAfterTenPlies(benchmark::State& state) {
  const book::ClassificationInput input = test_support::playedInput(
      {"e4", "c5", "Nf3", "d6", "d4", "cxd4", "Nxd4", "Nf6", "Nc3", "a6"});
  const book::BookIndex& index = bookIndex();
  for (auto _ : state) benchmark::DoNotOptimize(book::classifyPosition(input, index));
}
BENCHMARK(BM_ClassifyAfterTenPlies)->Unit(benchmark::kMicrosecond);

}  // namespace
