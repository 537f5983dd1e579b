/*
 * Replays SAN moves from the starting position up to a chosen ply, recording for each ply the
 * canonical SAN, the UCI text, the FEN and the EPD. toEpd cuts a FEN to its first four fields, and
 * the error types render messages for an out-of-range index or a move that fails to play.
 */
#include "chess/replay.hpp"

#include "chess/play.hpp"
#include "chess/quote.hpp"

namespace vevuru::chess {

// Keeps the first four space-separated fields and drops the two counters; text with fewer fields
// is copied as far as it goes.
std::string toEpd(std::string_view fen) {
  std::string epd;
  std::size_t start = 0;
  for (int field = 0; field < 4 && start <= fen.size(); ++field) {
    std::size_t end = fen.find(' ', start);
    if (end == std::string_view::npos) end = fen.size();
    if (field) epd += ' ';
    epd += fen.substr(start, end - start);
    if (end == fen.size()) break;
    start = end + 1;
  }
  return epd;
}

std::string ReplayError::message() const {
  return "Illegal move " + quote(san) + " at ply " + std::to_string(ply) + ": " + reason;
}

std::string PlyRangeError::message() const {
  return "plyIndex " + std::to_string(plyIndex) + " out of range for a " + std::to_string(length) +
         "-ply line";
}

Result<ReplayResult, ReplayFailure> replayLine(std::span<const std::string> sanMoves,
                                               int plyIndex) {
  // plyIndex -1 replays nothing and yields the starting position; otherwise it must name an
  // existing move, compared as signed so a negative index is caught.
  if (plyIndex < -1 || plyIndex >= static_cast<long long>(sanMoves.size())) {
    return fail(PlyRangeError{plyIndex, sanMoves.size()});
  }
  ReplayResult result;
  const auto plies = static_cast<std::size_t>(plyIndex + 1);
  result.sanHistory.reserve(plies);
  result.uciHistory.reserve(plies);
  result.epdHistory.reserve(plies);
  result.fenHistory.reserve(plies);
  Position position;
  for (std::size_t k = 0; k < plies; ++k) {
    Result<PlayedMove, MoveError> played = playSan(position, sanMoves[k], SanMode::Lenient);
    // Plies are counted from 1, so a failing first move reports ply 1.
    if (!played)
      return fail(ReplayError{static_cast<int>(k + 1), sanMoves[k], played.error().reason});
    position = played->after;
    result.sanHistory.push_back(std::move(played->san));
    result.uciHistory.push_back(std::move(played->uci));
    std::string fen = position.fen();
    result.epdHistory.push_back(toEpd(fen));
    result.fenHistory.push_back(std::move(fen));
  }
  // With no plies played the result is the starting position's FEN.
  result.fen = result.fenHistory.empty() ? position.fen() : result.fenHistory.back();
  return result;
}

}  // namespace vevuru::chess
