// The module's request reader on any text, as the replay call reads it: a list it accepts writes
// back as JSON that reads to the same texts, lone surrogates included; it replays, and what the
// replay writes reads again to the same position (the FEN reads back, and the SAN it wrote replays
// to the same FEN).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/position.hpp"
#include "chess/replay.hpp"
#include "fuzz_check.hpp"
#include "json.hpp"

using namespace vevuru;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<std::vector<std::string>> moves = wasm::readTextList(text);
  if (!moves) return 0;
  fuzz::require(wasm::readTextList(wasm::jsonTextList(*moves)) == moves,
                "a list that reads writes back to the same texts");

  const auto replay = chess::replayLine(*moves, static_cast<int>(moves->size()) - 1);
  if (!replay) return 0;
  for (const std::string& fen : replay->fenHistory) {
    const auto position = chess::Position::fromFen(fen);
    fuzz::require(position.ok() && position->fen() == fen, "each replayed FEN reads back");
  }
  const auto reread = chess::Position::fromFen(replay->fen);
  fuzz::require(reread.ok() && reread->fen() == replay->fen, "the replayed FEN reads back");
  const auto again =
      chess::replayLine(replay->sanHistory, static_cast<int>(replay->sanHistory.size()) - 1);
  fuzz::require(again.ok() && again->fen == replay->fen &&
                    again->sanHistory == replay->sanHistory &&
                    again->uciHistory == replay->uciHistory,
                "the written SAN replays to the same position");
  return 0;
}
