/*
 * Tests SAN in both directions. toSan must write standard SAN that a Strict parseSan reads back to
 * the same move, a Lenient parseSan must find the move for nonstandard forms that Strict refuses
 * with a reason quoting the standard form, and bad text must fail in both modes with the same
 * reason. playSquares and playSan are then checked for the notations and the position they answer.
 * Positions come from FEN through `at`, and moves are picked by matching their UCI text against
 * the position's legal moves.
 */
#include <gtest/gtest.h>

#include "chess/play.hpp"
#include "chess/san.hpp"

namespace vevuru::chess {
namespace {

// Both sides hold all four castling rights, and the tests show White's O-O and O-O-O as legal
// here.
constexpr const char* kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// White knights on b1 and f3 can both reach d2.
constexpr const char* twoKnights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
// The pawn on e7 can push to e8 or take the rook on f8, with each of the four promotion pieces;
// the cases below show which of them give check.
constexpr const char* promotion = "k4r2/4P3/8/8/8/8/8/4K3 w - - 0 1";
// 1.e4 e5 2.Bc4 Nc6 3.Qh5 Nf6: Qxf7 is mate.
// 263 legal moves: more than any game position has.
constexpr const char* ringOfQueens = "QQQQQQrk/Q4Qrr/Q5QQ/Q6Q/Q6Q/Q6Q/Q6Q/KQQQQQQQ w - - 0 1";
// White's bishop on c4 and queen on h5 both attack f7; one capture there gives check and the other
// mate.
constexpr const char* scholarsMate =
    "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4";

// A FEN that does not parse is recorded as a non-fatal failure, and the start position is returned
// so that the test can go on.
Position at(const char* fen) {
  auto position = Position::fromFen(fen);
  EXPECT_TRUE(position.ok()) << fen << ": " << position.error().message;
  return position.ok() ? *position : Position();
}

// Scans the legal moves for one whose UCI text equals `uci`; when none matches, it records a
// failure and returns a default Move.
Move moveFromUci(const Position& position, std::string_view uci) {
  for (const Move& move : position.legalMoves()) {
    if (toUci(move) == uci) return move;
  }
  ADD_FAILURE() << uci << " is not legal in " << position.fen();
  return {};
}

// One row: the position, the move in UCI, and the SAN toSan must write for it.
struct SanCase {
  const char* fen;
  const char* uci;
  const char* san;
};

// Names each row by its move in both notations in the test output.
void PrintTo(const SanCase& c, std::ostream* out) { *out << c.uci << " as " << c.san; }

class SanOutTest : public testing::TestWithParam<SanCase> {};

// A round trip: the written SAN must equal the row's text, and reading that text strictly must
// give back the very move.
TEST_P(SanOutTest, WritesStandardSanThatStrictModeReadsBack) {
  const Position position = at(GetParam().fen);
  const Move move = moveFromUci(position, GetParam().uci);
  EXPECT_EQ(toSan(position, move), GetParam().san);
  const auto parsed = parseSan(position, GetParam().san, SanMode::Strict);
  ASSERT_TRUE(parsed.ok()) << parsed.error().reason;
  EXPECT_EQ(*parsed, move);
}

// With queens on a1, c1 and a3 all reaching b2: a1 shares its file with a3 and its rank with c1,
// so it needs both, Qa1b2; c1 shares only its rank, so its file suffices, Qcb2; a3 shares only its
// file, so its rank suffices, Q3b2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SanOutTest,
    testing::Values(
        SanCase{kStartFen.data(), "g1f3", "Nf3"}, SanCase{kStartFen.data(), "e2e4", "e4"},
        // Disambiguation: the file when it tells the pieces apart, else the rank, else both.
        SanCase{twoKnights, "b1d2", "Nbd2"}, SanCase{twoKnights, "f3d2", "Nfd2"},
        SanCase{"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"},
        SanCase{"4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a5a3", "R5a3"},
        SanCase{"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"},
        SanCase{"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "c1b2", "Qcb2"},
        SanCase{"4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a3b2", "Q3b2"},
        // A pinned knight cannot go to d2, so the other needs no disambiguation.
        SanCase{"5r1k/8/8/8/8/5N2/8/1N3K2 w - - 0 1", "b1d2", "Nd2"},
        // Captures, en passant included.
        SanCase{"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "e4d5", "exd5"},
        SanCase{"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "exf6"},
        SanCase{kiwipete, "e5f7", "Nxf7"},
        // Promotions to all four pieces, with capture and check.
        SanCase{promotion, "e7e8q", "e8=Q+"}, SanCase{promotion, "e7e8r", "e8=R+"},
        SanCase{promotion, "e7e8b", "e8=B"}, SanCase{promotion, "e7e8n", "e8=N"},
        SanCase{promotion, "e7f8q", "exf8=Q+"}, SanCase{promotion, "e7f8n", "exf8=N"},
        // Check and mate.
        SanCase{scholarsMate, "c4f7", "Bxf7+"}, SanCase{scholarsMate, "h5f7", "Qxf7#"},
        // Castling, also with check.
        SanCase{kiwipete, "e1g1", "O-O"}, SanCase{kiwipete, "e1c1", "O-O-O"},
        SanCase{"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "O-O+"},
        // Disambiguation among more moves than any game position has.
        SanCase{ringOfQueens, "a1b2", "Kb2"}, SanCase{ringOfQueens, "a3b2", "Q3b2"},
        SanCase{ringOfQueens, "f7g7", "Q7xg7#"}));

// One row: text that only lenient mode accepts, and the UCI of the move it must find.
struct LenientCase {
  const char* fen;
  const char* text;
  const char* uci;
};

void PrintTo(const LenientCase& c, std::ostream* out) { *out << c.text << " as " << c.uci; }

class LenientSanTest : public testing::TestWithParam<LenientCase> {};

// Strict mode's refusal must name the standard spelling, which is toSan of the move lenient mode
// found; for "0-0" that is "not standard SAN: the move is written O-O".
TEST_P(LenientSanTest, FindsTheMoveThatStrictModeRefuses) {
  const Position position = at(GetParam().fen);
  const auto lenient = parseSan(position, GetParam().text, SanMode::Lenient);
  ASSERT_TRUE(lenient.ok()) << GetParam().text << ": " << lenient.error().reason;
  EXPECT_EQ(toUci(*lenient), GetParam().uci);
  const auto strict = parseSan(position, GetParam().text, SanMode::Strict);
  ASSERT_FALSE(strict.ok());
  EXPECT_EQ(strict.error().reason,
            "not standard SAN: the move is written " + toSan(position, *lenient));
}

// A lowercase promotion letter is read, as in "exf8=n", but the bad-move table refuses "nf3", so a
// piece letter must be uppercase.
INSTANTIATE_TEST_SUITE_P(
    Cases, LenientSanTest,
    testing::Values(
        // Castling with zeros.
        LenientCase{kiwipete, "0-0", "e1g1"}, LenientCase{kiwipete, "0-0-0", "e1c1"},
        // From and to squares, with or without a piece letter and a dash.
        LenientCase{kStartFen.data(), "e2e4", "e2e4"},
        LenientCase{kStartFen.data(), "g1f3", "g1f3"},
        LenientCase{kStartFen.data(), "g1-f3", "g1f3"},
        LenientCase{kStartFen.data(), "Ng1f3", "g1f3"}, LenientCase{kiwipete, "e1g1", "e1g1"},
        LenientCase{kiwipete, "Ke1g1", "e1g1"}, LenientCase{kiwipete, "e1-c1", "e1c1"},
        LenientCase{promotion, "e7e8q", "e7e8q"}, LenientCase{promotion, "e7f8n", "e7f8n"},
        // Extra disambiguation.
        LenientCase{kStartFen.data(), "Ngf3", "g1f3"}, LenientCase{twoKnights, "Nb1d2", "b1d2"},
        // Missing, extra or wrong check marks, and annotations.
        LenientCase{kStartFen.data(), "Nf3+", "g1f3"}, LenientCase{scholarsMate, "Qxf7", "h5f7"},
        LenientCase{scholarsMate, "Qxf7+", "h5f7"}, LenientCase{scholarsMate, "Bxf7#", "c4f7"},
        LenientCase{promotion, "e8=Q", "e7e8q"}, LenientCase{kStartFen.data(), "e4!?", "e2e4"},
        // Missing or extra capture mark, promotion without "=".
        LenientCase{scholarsMate, "Qf7#", "h5f7"},
        LenientCase{"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "ed5", "e4d5"},
        LenientCase{kStartFen.data(), "Nxf3", "g1f3"}, LenientCase{promotion, "e8Q+", "e7e8q"},
        LenientCase{promotion, "exf8=n", "e7f8n"}));

// One row: text that no mode accepts, and the exact reason both modes must give.
struct BadMoveCase {
  const char* fen;
  const char* text;
  const char* reason;
};

void PrintTo(const BadMoveCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class BadMoveTest : public testing::TestWithParam<BadMoveCase> {};

// Expecting the same reason in both modes shows that lenient mode gives no extra leeway for these
// texts.
TEST_P(BadMoveTest, IsAnErrorWithAReasonInBothModes) {
  const Position position = at(GetParam().fen);
  for (SanMode mode : {SanMode::Strict, SanMode::Lenient}) {
    const auto move = parseSan(position, GetParam().text, mode);
    ASSERT_FALSE(move.ok()) << GetParam().text;
    EXPECT_EQ(move.error().reason, GetParam().reason);
  }
}

// The reasons tell four cases apart: text of no known form, a form that matches no legal move, a
// form that matches two moves, and a promotion without its piece. "e8=K" fails as a form, since a
// king is no promotion piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadMoveTest,
    testing::Values(
        BadMoveCase{kStartFen.data(), "", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "hello", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "e4 e5", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "Ki9", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "e5", "no legal move matches it in this position"},
        BadMoveCase{kStartFen.data(), "e2e5", "no legal move matches it in this position"},
        BadMoveCase{kStartFen.data(), "O-O", "no legal move matches it in this position"},
        BadMoveCase{kStartFen.data(), "nf3", "not a move in SAN or from-to squares"},
        BadMoveCase{twoKnights, "Nd2", "ambiguous: it could be Nbd2 or Nfd2"},
        BadMoveCase{promotion, "e8", "the promotion piece is missing (e.g. =Q)"},
        BadMoveCase{promotion, "e8=K", "not a move in SAN or from-to squares"},
        // A pawn's capture names the pawn's file: after 1.e4 d5, "d5" is no capture on d5.
        BadMoveCase{"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "d5",
                    "no legal move matches it in this position"},
        BadMoveCase{promotion, "f8=Q", "no legal move matches it in this position"},
        // Castling is no king move to g1 or c1.
        BadMoveCase{kiwipete, "Kg1", "no legal move matches it in this position"},
        BadMoveCase{kiwipete, "Kc1", "no legal move matches it in this position"},
        // Forms outside the lenient list.
        BadMoveCase{kStartFen.data(), "Pe4", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "2e4", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "ee4", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "xe4", "not a move in SAN or from-to squares"},
        BadMoveCase{kStartFen.data(), "N-f3", "not a move in SAN or from-to squares"}));

// For a move that promotes nothing, the piece argument is ignored; the answer holds SAN, UCI and
// the position after.
TEST(PlaySquaresTest, DescribesTheMoveInEveryNotation) {
  const auto played = playSquares(Position(), E2, E4, PieceType::Queen);  // the letter is ignored
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(played->san, "e4");
  EXPECT_EQ(played->uci, "e2e4");
  EXPECT_EQ(played->after.fen(), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}

// A knight promotion by capture gives no check here, so the SAN has no mark.
TEST(PlaySquaresTest, PromotesToTheChosenPiece) {
  const auto played = playSquares(at(promotion), E7, F8, PieceType::Knight);
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(played->san, "exf8=N");
  EXPECT_EQ(played->uci, "e7f8n");
  EXPECT_EQ(played->after.pieceAt(F8), (Piece{Color::White, PieceType::Knight}));
}

// The missing-promotion reason here has no example, unlike parseSan's, and an illegal move names
// both of its squares.
TEST(PlaySquaresTest, RefusesMissingPromotionAndIllegalMoves) {
  const auto noPiece = playSquares(at(promotion), E7, E8, std::nullopt);
  ASSERT_FALSE(noPiece.ok());
  EXPECT_EQ(noPiece.error().reason, "the promotion piece is missing");
  const auto illegal = playSquares(Position(), E2, E5, std::nullopt);
  ASSERT_FALSE(illegal.ok());
  EXPECT_EQ(illegal.error().reason, "no legal move from e2 to e5");
}

// After O-O-O the king stands on c1 and the rook on d1, White's rights are gone while Black keeps
// kq, the halfmove clock goes to 1, and the fullmove number stays 1 since Black moves next.
TEST(PlaySanTest, CastlingMovesTheRookAndEndsTheRights) {
  const auto played = playSan(at(kiwipete), "O-O-O", SanMode::Strict);
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(played->uci, "e1c1");
  EXPECT_EQ(played->after.fen(),
            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/2KR3R b kq - 1 1");
}

}  // namespace
}  // namespace vevuru::chess
