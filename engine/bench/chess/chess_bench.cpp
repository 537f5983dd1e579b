// The engine's hot paths: move generation (perft, leaves bulk-counted) and SAN replay.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "chess/position.hpp"
#include "chess/replay.hpp"

namespace {

using vevuru::chess::Position;

// The FEN must be valid, because the parse result is dereferenced directly. The position is built
// once, outside the timed loop.
void perftBench(benchmark::State& state, const char* fen) {
  const Position position = *Position::fromFen(fen);
  const int depth = static_cast<int>(state.range(0));
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    nodes = vevuru::chess::perft(position, depth);
    benchmark::DoNotOptimize(nodes);
  }
  // kIsIterationInvariantRate multiplies the last count by the number of iterations and divides by
  // the elapsed time, which gives leaf nodes per second; the count is the same on every iteration.
  state.counters["nodes/s"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_PerftStart(benchmark::State& state) {
  perftBench(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}
// Depth 5 from the start position counts 4,865,609 leaves.
BENCHMARK(BM_PerftStart)->Arg(5)->Unit(benchmark::kMillisecond);

void BM_PerftKiwipete(benchmark::State& state) {
  perftBench(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
}
// Kiwipete exercises castling, en passant and promotions; depth 4 counts 4,085,603 leaves.
BENCHMARK(BM_PerftKiwipete)->Arg(4)->Unit(benchmark::kMillisecond);

// The longest book line (Ruy Lopez: Marshall Attack, Main Line, Spassky Variation, 36 plies).
void BM_ReplayLongestLine(benchmark::State& state) {
  const std::vector<std::string> line = {
      "e4",  "e5",  "Nf3", "Nc6", "Bb5",  "a6",   "Ba4",  "Nf6",  "O-O",  "Be7", "Re1", "b5",
      "Bb3", "O-O", "c3",  "d5",  "exd5", "Nxd5", "Nxe5", "Nxe5", "Rxe5", "c6",  "d4",  "Bd6",
      "Re1", "Qh4", "g3",  "Qh3", "Be3",  "Bg4",  "Qd3",  "Rae8", "Nd2",  "Re6", "a4",  "Qh5"};
  for (auto _ : state) {
    // Asks for ply 35, one less than the 36 moves of the line.
    auto result = vevuru::chess::replayLine(line, static_cast<int>(line.size()) - 1);
    if (!result) state.SkipWithError("the line does not replay");
    benchmark::DoNotOptimize(result);
  }
  // Items are moves, so the total is iterations × 36.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(line.size()));
}
BENCHMARK(BM_ReplayLongestLine)->Unit(benchmark::kMicrosecond);

}  // namespace
