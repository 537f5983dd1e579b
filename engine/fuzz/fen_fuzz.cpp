// The FEN reader on any text: a FEN it accepts writes back into a FEN that reads again to the same
// position, and so does the position after each legal move.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/position.hpp"
#include "fuzz_check.hpp"

using namespace vevuru;

namespace {

void requireReadsBack(const chess::Position& position) {
  const std::string written = position.fen();
  const auto reread = chess::Position::fromFen(written);
  fuzz::require(reread.ok(), "a FEN the engine writes reads back");
  fuzz::require(reread.ok() && reread->fen() == written, "the FEN read back is the same position");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto position = chess::Position::fromFen(text);
  if (!position) {
    fuzz::require(!position.error().message.empty(), "a refused FEN says why");
    return 0;
  }
  requireReadsBack(*position);
  for (const chess::Move& move : position->legalMoves()) requireReadsBack(position->after(move));
  return 0;
}
