#include "chess/san.hpp"

#include <vector>

#include "san_steps.hpp"

namespace vevuru::chess {

namespace {

constexpr char kPieceLetters[] = "PNBRQK";

bool isCastling(const Position& position, Move move) {
  const int distance = fileOf(move.to) - fileOf(move.from);
  return position.pieceAt(move.from)->type == PieceType::King && (distance == 2 || distance == -2);
}

bool isCapture(const Position& position, Move move) {
  // A pawn that changes file without a piece on its target square takes en passant.
  return position.pieceAt(move.to) || (position.pieceAt(move.from)->type == PieceType::Pawn &&
                                       fileOf(move.from) != fileOf(move.to));
}

std::string sanWithoutCheck(const Position& position, Move move, const MoveList& legal) {
  if (isCastling(position, move)) return fileOf(move.to) == 6 ? "O-O" : "O-O-O";
  const PieceType type = position.pieceAt(move.from)->type;
  std::string san;
  if (type == PieceType::Pawn) {
    if (isCapture(position, move)) san = {static_cast<char>('a' + fileOf(move.from)), 'x'};
    san += squareName(move.to);
    if (move.promotion) {
      san += '=';
      san += kPieceLetters[static_cast<int>(*move.promotion)];
    }
    return san;
  }
  san = kPieceLetters[static_cast<int>(type)];
  bool rivals = false, rivalOnFile = false, rivalOnRank = false;
  for (const Move& other : legal) {
    if (other.to != move.to || other.from == move.from ||
        position.pieceAt(other.from)->type != type)
      continue;
    rivals = true;
    rivalOnFile |= fileOf(other.from) == fileOf(move.from);
    rivalOnRank |= rankOf(other.from) == rankOf(move.from);
  }
  if (rivals) {
    const std::string from = squareName(move.from);
    if (!rivalOnFile) {
      san += from[0];
    } else if (!rivalOnRank) {
      san += from[1];
    } else {
      san += from;
    }
  }
  if (isCapture(position, move)) san += 'x';
  return san + squareName(move.to);
}

std::string checkMark(const Position& after) {
  if (!after.inCheck()) return "";
  return after.legalMoves().empty() ? "#" : "+";
}

// What a move text says about the move it means; unset parts match anything.
struct MovePattern {
  std::optional<PieceType> piece;
  std::optional<int> fromFile;
  std::optional<int> fromRank;
  Square to = A1;
  std::optional<PieceType> promotion;
  std::optional<int> castlingFile;  // 6 for O-O, 2 for O-O-O
};

bool hasFromSquare(const MovePattern& pattern) { return pattern.fromFile && pattern.fromRank; }

// The lenient forms: SAN, castling with zeros, moves by from and to squares ("e2e4", "g1-f3",
// "Ng1f3"), extra disambiguation, a missing or extra "x" (a pawn's capture still names its file),
// promotion without "=", any check, mate or annotation marks. Anything else is no move.
std::optional<MovePattern> readPattern(std::string_view text) {
  while (!text.empty() && std::string_view("+#!?").find(text.back()) != std::string_view::npos)
    text.remove_suffix(1);

  MovePattern pattern;
  if (text == "O-O" || text == "0-0") {
    pattern.castlingFile = 6;
    return pattern;
  }
  if (text == "O-O-O" || text == "0-0-0") {
    pattern.castlingFile = 2;
    return pattern;
  }

  if (text.size() >= 3 && promotionFromLetter(text.back()) &&
      (text[text.size() - 2] == '=' ||
       (text[text.size() - 2] >= '1' && text[text.size() - 2] <= '8'))) {
    pattern.promotion = promotionFromLetter(text.back());
    text.remove_suffix(text[text.size() - 2] == '=' ? 2 : 1);
  }
  if (text.size() < 2) return std::nullopt;
  const std::optional<Square> to = parseSquare(text.substr(text.size() - 2));
  if (!to) return std::nullopt;
  pattern.to = *to;
  text.remove_suffix(2);

  // A piece letter; pawns have none.
  if (!text.empty()) {
    if (const auto letter = std::string_view(kPieceLetters).find(text.front());
        letter != std::string_view::npos && letter != static_cast<std::size_t>(PieceType::Pawn)) {
      pattern.piece = static_cast<PieceType>(letter);
      text.remove_prefix(1);
    }
  }
  if (!text.empty() && text.front() >= 'a' && text.front() <= 'h') {
    pattern.fromFile = text.front() - 'a';
    text.remove_prefix(1);
  }
  if (!text.empty() && text.front() >= '1' && text.front() <= '8') {
    pattern.fromRank = text.front() - '1';
    text.remove_prefix(1);
  }
  const bool capture = !text.empty() && text.front() == 'x';
  // A dash separates a whole from square from the to square ("g1-f3"), nothing else.
  if (capture || (!text.empty() && text.front() == '-' && hasFromSquare(pattern)))
    text.remove_prefix(1);
  if (!text.empty()) return std::nullopt;
  if (pattern.piece || hasFromSquare(pattern)) return pattern;

  // A pawn move in SAN: a push names only its target ("e4"), a capture also the pawn's file
  // ("exd5", "ed5").
  pattern.piece = PieceType::Pawn;
  if (pattern.fromRank) return std::nullopt;
  if (pattern.fromFile == fileOf(pattern.to) || (capture && !pattern.fromFile)) return std::nullopt;
  if (!pattern.fromFile) pattern.fromFile = fileOf(pattern.to);
  return pattern;
}

bool matches(const Position& position, Move move, const MovePattern& pattern) {
  if (pattern.castlingFile)
    return isCastling(position, move) && fileOf(move.to) == *pattern.castlingFile;
  // Castling is written as castling or as the king's from and to squares ("e1g1"), never as an
  // ordinary king move ("Kg1").
  if (isCastling(position, move) && !hasFromSquare(pattern)) return false;
  return move.to == pattern.to &&
         (!pattern.piece || position.pieceAt(move.from)->type == *pattern.piece) &&
         (!pattern.fromFile || fileOf(move.from) == *pattern.fromFile) &&
         (!pattern.fromRank || rankOf(move.from) == *pattern.fromRank);
}

}  // namespace

Result<Move, MoveError> findLenient(const Position& position, std::string_view text,
                                    const MoveList& legal) {
  const std::optional<MovePattern> pattern = readPattern(text);
  if (!pattern) return fail(MoveError{"not a move in SAN or from-to squares"});

  std::vector<Move> found;
  bool promotionMissing = false;
  for (const Move& move : legal) {
    if (!matches(position, move, *pattern)) continue;
    if (move.promotion != pattern->promotion) {
      promotionMissing |= move.promotion && !pattern->promotion;
      continue;
    }
    found.push_back(move);
  }
  if (found.size() == 1) return found.front();
  if (found.empty()) {
    if (promotionMissing) return fail(MoveError{"the promotion piece is missing (e.g. =Q)"});
    return fail(MoveError{"no legal move matches it in this position"});
  }
  std::string reason = "ambiguous: it could be ";
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i) reason += i + 1 == found.size() ? " or " : ", ";
    reason += sanWithoutCheck(position, found[i], legal);
  }
  return fail(MoveError{reason});
}

std::string sanOf(const Position& position, Move move, const MoveList& legal,
                  const Position& after) {
  return sanWithoutCheck(position, move, legal) + checkMark(after);
}

MoveError notStrictSan(const std::string& canonical) {
  return {"not standard SAN: the move is written " + canonical};
}

std::string toSan(const Position& position, Move move) {
  return sanOf(position, move, position.legalMoves(), position.after(move));
}

Result<Move, MoveError> parseSan(const Position& position, std::string_view text, SanMode mode) {
  const MoveList legal = position.legalMoves();
  Result<Move, MoveError> found = findLenient(position, text, legal);
  if (mode == SanMode::Lenient || !found) return found;
  const std::string canonical = sanOf(position, *found, legal, position.after(*found));
  if (canonical != text) return fail(notStrictSan(canonical));
  return found;
}

}  // namespace vevuru::chess
