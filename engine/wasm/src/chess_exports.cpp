// Chess calls of the page: stateless, a FEN in and a FEN out.
#include <emscripten/emscripten.h>

#include <string>
#include <vector>

#include "answer.hpp"
#include "chess/play.hpp"
#include "chess/position.hpp"
#include "chess/replay.hpp"
#include "chess/types.hpp"
#include "json.hpp"

using namespace vevuru;
using vevuru::wasm::answer;
using vevuru::wasm::argument;
using vevuru::wasm::failure;
using vevuru::wasm::Json;
using vevuru::wasm::JsonWriter;

namespace {

const char* playedMove(const chess::PlayedMove& played) {
  JsonWriter json;
  json.beginObject();
  json.key("san").value(played.san).key("uci").value(played.uci);
  json.key("fen").value(played.after.fen());
  json.endObject();
  return answer(json.take());
}

const char* invalidFen(const chess::FenError& error) {
  return failure("InvalidFen", error.message);
}

const char* invalidSquare(std::string_view text) {
  return failure("InvalidSquare", "Invalid square \"" + std::string(text) + "\"");
}

const char* notTexts() {
  return failure("TypeError", "The moves of a replay must be a list of texts");
}

}  // namespace

extern "C" {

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
  std::optional<chess::PieceType> promotion =
      letter.size() == 1 ? chess::promotionFromLetter(letter[0]) : std::nullopt;
  auto played = chess::playSquares(*position, *from, *to, promotion);
  if (!played) {
    return failure("IllegalMove", "Illegal move " + std::string(fromName) + std::string(toName) +
                                      ": " + played.error().reason);
  }
  return playedMove(*played);
}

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
                   "Illegal move \"" + std::string(san) + "\": " + played.error().reason);
  }
  return playedMove(*played);
}

// `sanMovesJson` is a JSON array of SAN texts.
EMSCRIPTEN_KEEPALIVE const char* vevuru_replay_line(const char* sanMovesJson,
                                                    std::size_t sanMovesLength, int plyIndex) {
  std::optional<Json> request = Json::parse(argument(sanMovesJson, sanMovesLength));
  std::optional<std::vector<std::string>> sanMoves =
      request ? request->takeStrings() : std::nullopt;
  if (!sanMoves) return notTexts();

  auto replay = chess::replayLine(*sanMoves, plyIndex);
  if (!replay) {
    const chess::ReplayFailure& error = replay.error();
    if (const auto* range = std::get_if<chess::PlyRangeError>(&error)) {
      return failure("RangeError", range->message());
    }
    const auto& illegal = std::get<chess::ReplayError>(error);
    JsonWriter json;
    json.beginObject().key("error").beginObject();
    json.key("kind").value("ReplayError").key("message").value(illegal.message());
    json.key("ply").value(illegal.ply).key("san").value(illegal.san);
    json.endObject().endObject();
    return answer(json.take());
  }
  JsonWriter json;
  json.beginObject();
  json.key("fen").value(replay->fen);
  json.key("sanHistory").strings(replay->sanHistory);
  json.key("uciHistory").strings(replay->uciHistory);
  json.key("epdHistory").strings(replay->epdHistory);
  json.key("fenHistory").strings(replay->fenHistory);
  json.endObject();
  return answer(json.take());
}

}  // extern "C"
