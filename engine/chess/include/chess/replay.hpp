// Position keys and the replay of a SAN line from the start position.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chess/result.hpp"

namespace vevuru::chess {

// The position key (EPD) of a FEN: its first four blank-separated fields joined by single blanks.
// No validation: a text with fewer fields keeps the fields it has.
std::string toEpd(std::string_view fen);

struct ReplayResult {
  std::string fen;                      // after the last replayed ply
  std::vector<std::string> sanHistory;  // canonical SAN of each ply
  std::vector<std::string> uciHistory;  // UCI of each ply
  std::vector<std::string> epdHistory;  // position key after each ply
  std::vector<std::string> fenHistory;  // full FEN after each ply
};

// A move of the line could not be played.
struct ReplayError {
  int ply;          // 1-based
  std::string san;  // exactly as it stood in the line
  std::string reason;
  // "Illegal move "<san>" at ply <ply>: <reason>", quoting at most a short prefix of the move.
  std::string message() const;
};

// The ply index lies outside -1 .. length - 1.
struct PlyRangeError {
  int plyIndex;
  std::size_t length;
  // "plyIndex <plyIndex> out of range for a <length>-ply line"
  std::string message() const;
};

using ReplayFailure = std::variant<PlyRangeError, ReplayError>;

// Plays sanMoves[0 .. plyIndex] from the start position, each in lenient SAN; -1 plays none.
// Moves after plyIndex are not looked at.
Result<ReplayResult, ReplayFailure> replayLine(std::span<const std::string> sanMoves, int plyIndex);

}  // namespace vevuru::chess
