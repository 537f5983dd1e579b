// The SAN reader on any text, in both modes, in a few positions that hold every kind of move: a
// move it accepts writes as SAN that strict mode reads again as the same move, and the position
// after it writes a FEN that reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "chess/play.hpp"
#include "chess/position.hpp"
#include "chess/san.hpp"
#include "fuzz_check.hpp"

using namespace vevuru;

namespace {

// The first byte of an input chooses the position, the rest is the move text.
constexpr std::string_view kPositions[] = {
    chess::kStartFen,
    // Castling both ways, captures, pins.
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    // En passant.
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    // Promotions with and without capture, and disambiguation by file, rank and square.
    "5r2/4P2k/8/8/8/2Q5/8/Q1Q1K3 w - - 0 1",
    // Black to move at the largest counters.
    "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 4294967295 4294967295",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto position = chess::Position::fromFen(kPositions[data[0] % std::size(kPositions)]);
  fuzz::require(position.ok(), "the fixed positions read");
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (chess::SanMode mode : {chess::SanMode::Strict, chess::SanMode::Lenient}) {
    const auto played = chess::playSan(*position, text, mode);
    if (!played) {
      fuzz::require(!played.error().reason.empty(), "a refused move says why");
      continue;
    }
    fuzz::require(mode == chess::SanMode::Lenient || played->san == text,
                  "strict mode accepts only the SAN it writes");
    const auto again = chess::parseSan(*position, played->san, chess::SanMode::Strict);
    fuzz::require(again.ok() && *again == played->move, "the written SAN reads as the same move");
    const std::string written = played->after.fen();
    const auto reread = chess::Position::fromFen(written);
    fuzz::require(reread.ok() && reread->fen() == written, "the FEN after the move reads back");
  }
  return 0;
}
