// The module's request reader on any text, as the replay call reads it: a request it accepts as a
// list of moves replays, and what the replay writes reads again to the same position (the FEN
// reads back, and the SAN it wrote replays to the same FEN).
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
  std::optional<wasm::Json> request = wasm::parseJson(text);
  std::optional<std::vector<std::string>> moves = wasm::takeStrings(request ? &*request : nullptr);
  if (!moves) return 0;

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

  // The written moves go back through the reader as the page would send them again.
  std::optional<wasm::Json> echoed = wasm::parseJson(wasm::jsonText(replay->sanHistory));
  std::optional<std::vector<std::string>> read = wasm::takeStrings(echoed ? &*echoed : nullptr);
  fuzz::require(read && *read == replay->sanHistory, "the written list reads back");
  return 0;
}
