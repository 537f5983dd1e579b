// Chess calls of the page: stateless, a FEN in and a FEN out.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "answer.hpp"
#include "chess/play.hpp"
#include "chess/position.hpp"
#include "chess/quote.hpp"
#include "chess/replay.hpp"
#include "chess/types.hpp"
#include "json.hpp"

using namespace vevuru;
using vevuru::wasm::answer;
using vevuru::wasm::argument;
using vevuru::wasm::failure;
using vevuru::wasm::JsonObject;

namespace {

// Gives the move in both notations and the position after it as a FEN. Both play calls answer in
// this one shape, so the page reads either result the same way.
const char* playedMove(const chess::PlayedMove& played) {
  return answer(JsonObject()
                    .add("san", played.san)
                    .add("uci", played.uci)
                    .add("fen", played.after.fen())
                    .text());
}

const char* invalidFen(const chess::FenError& error) {
  return failure("InvalidFen", error.message);
}

const char* invalidSquare(std::string_view text) {
  return failure("InvalidSquare", "Invalid square " + chess::quote(text));
}

const char* notTexts() {
  return failure("TypeError", "The moves of a replay must be a list of texts");
}

}  // namespace

extern "C" {

// Each text arrives as a pointer and a byte length, read through argument. The checks run in order
// (the FEN, the from square, the to square), and the first one that fails becomes the answer, so a
// bad FEN is reported even when the squares are also bad.
EMSCRIPTEN_KEEPALIVE const char* vevuru_play_squares(const char* fenText, std::size_t fenLength,
                                                     const char* fromText, std::size_t fromLength,
                                                     const char* toText, std::size_t toLength,
                                                     const char* promotionText,
                                                     std::size_t promotionLength) {
  auto position = chess::Position::fromFen(argument(fenText, fenLength));
  if (!position) return invalidFen(position.error());
  std::string_view fromName = argument(fromText, fromLength);
  std::string_view toName = argument(toText, toLength);
  std::optional<chess::Square> from = chess::parseSquare(fromName);
  if (!from) return invalidSquare(fromName);
  std::optional<chess::Square> to = chess::parseSquare(toName);
  if (!to) return invalidSquare(toName);
  // The letter counts only for a promoting move, which refuses a letter that names no piece.
  std::string_view letter = argument(promotionText, promotionLength);
  // Only a single-character text is looked up. An empty text or one such as "qq" passes no
  // promotion at all rather than failing here, and promotionFromLetter's own nothing passes on the
  // same way.
  std::optional<chess::PieceType> promotion =
      letter.size() == 1 ? chess::promotionFromLetter(letter[0]) : std::nullopt;
  auto played = chess::playSquares(*position, *from, *to, promotion);
  if (!played) {
    // The move is named by its two square texts joined together, so "e7" and "e8" give "Illegal
    // move e7e8: " followed by the reason playSquares reports.
    return failure("IllegalMove", "Illegal move " + std::string(fromName) + std::string(toName) +
                                      ": " + played.error().reason);
  }
  return playedMove(*played);
}

// `lenient` is a plain C int: any nonzero value selects SanMode::Lenient and zero selects
// SanMode::Strict.
EMSCRIPTEN_KEEPALIVE const char* vevuru_play_san(const char* fenText, std::size_t fenLength,
                                                 const char* sanText, std::size_t sanLength,
                                                 int lenient) {
  auto position = chess::Position::fromFen(argument(fenText, fenLength));
  if (!position) return invalidFen(position.error());
  std::string_view san = argument(sanText, sanLength);
  auto played =
      chess::playSan(*position, san, lenient ? chess::SanMode::Lenient : chess::SanMode::Strict);
  if (!played) {
    return failure("IllegalMove",
                   "Illegal move " + chess::quote(san) + ": " + played.error().reason);
  }
  return playedMove(*played);
}

// `sanMovesJson` is a JSON array of SAN texts.
EMSCRIPTEN_KEEPALIVE const char* vevuru_replay_line(const char* sanMovesJson,
                                                    std::size_t sanMovesLength, int plyIndex) {
  // Anything other than a JSON array of strings, including bytes inside a string that are no
  // WTF-8, answers a TypeError before any move is replayed.
  std::optional<std::vector<std::string>> sanMoves =
      wasm::readTextList(argument(sanMovesJson, sanMovesLength));
  if (!sanMoves) return notTexts();

  auto replay = chess::replayLine(*sanMoves, plyIndex);
  if (!replay) {
    const chess::ReplayFailure& error = replay.error();
    // A ply index out of range becomes an ordinary refusal. An illegal move is instead sent
    // through answer, with an "error" object that also carries the ply and the SAN where the
    // replay stopped, so the page can point at the failing move.
    if (const auto* range = std::get_if<chess::PlyRangeError>(&error)) {
      return failure("RangeError", range->message());
    }
    const auto& illegal = std::get<chess::ReplayError>(error);
    return answer(JsonObject()
                      .add("error", JsonObject()
                                        .add("kind", "ReplayError")
                                        .add("message", illegal.message())
                                        .add("ply", illegal.ply)
                                        .add("san", illegal.san))
                      .text());
  }
  // On success the answer holds the final FEN and the four histories that replayLine built.
  return answer(JsonObject()
                    .add("fen", replay->fen)
                    .add("sanHistory", replay->sanHistory)
                    .add("uciHistory", replay->uciHistory)
                    .add("epdHistory", replay->epdHistory)
                    .add("fenHistory", replay->fenHistory)
                    .text());
}

}  // extern "C"
