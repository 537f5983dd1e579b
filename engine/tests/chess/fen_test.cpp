/*
 * Checks reading and writing FEN through Position. Valid texts must come back unchanged, the en
 * passant square is written only when a legal capture uses it, and pieces are read from squares.
 * Each malformed text must yield one error naming its field, with an exact message. The counter
 * cases play one legal move found by its UCI text, compare the FEN written after it, and read that
 * FEN back again. Messages are compared whole, so any change of wording fails here.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "chess/position.hpp"

namespace vevuru::chess {
namespace {

// A default-built Position writes exactly kStartFen.
TEST(FenTest, DefaultPositionIsTheStartPosition) { EXPECT_EQ(Position().fen(), kStartFen); }

// Each text is already in written form, so fen() must return it byte for byte. The cases include
// partial castling rights, counters above their start values, and an en passant square that the
// pawn on e5 can take on f6.
TEST(FenTest, WritesBackWhatItRead) {
  for (const char* fen : {
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
           "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
           "rnbqkbnr/pp1ppppp/8/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2",
           "r3k3/8/8/8/8/8/8/4K2R b Kq - 17 63",
           "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
           "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
       }) {
    const auto position = Position::fromFen(fen);
    // ASSERT, so the dereference below never reaches a failed result; the message carries the FEN
    // and the reason.
    ASSERT_TRUE(position.ok()) << fen << ": " << position.error().message;
    EXPECT_EQ(position->fen(), fen);
  }
}

// A given en passant square is kept only if some legal move captures there; otherwise fen() writes
// "-". The cases test pins and checks on both sides of that rule.
TEST(FenTest, NamesTheEnPassantSquareOnlyForALegalCapture) {
  struct Case {
    const char* given;
    const char* written;
  };
  for (const Case& c : {
           // No black pawn stands beside the advanced pawn.
           Case{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
                "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
           // The capture would open the fifth rank to the rook on h5.
           Case{"8/8/8/KPp4r/8/8/8/7k w - c6 0 2", "8/8/8/KPp4r/8/8/8/7k w - - 0 2"},
           // A pawn pinned along the diagonal of the capture may still take.
           Case{"5b1k/8/8/2Pp4/8/K7/8/8 w - d6 0 2", "5b1k/8/8/2Pp4/8/K7/8/8 w - d6 0 2"},
           // In check from the advanced pawn: taking it en passant is the way out.
           Case{"8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1"},
       }) {
    const auto position = Position::fromFen(c.given);
    ASSERT_TRUE(position.ok()) << c.given << ": " << position.error().message;
    // The given text is streamed on failure, since the expected text alone may not show which case
    // failed.
    EXPECT_EQ(position->fen(), c.written) << c.given;
  }
}

// An empty square reads as nullopt rather than as a piece.
TEST(FenTest, ReadsPiecesOnSquares) {
  const Position start;
  EXPECT_EQ(start.pieceAt(E1), (Piece{Color::White, PieceType::King}));
  EXPECT_EQ(start.pieceAt(D8), (Piece{Color::Black, PieceType::Queen}));
  EXPECT_EQ(start.pieceAt(G7), (Piece{Color::Black, PieceType::Pawn}));
  EXPECT_EQ(start.pieceAt(E4), std::nullopt);
}

// A malformed FEN, the field its error must name, and the whole expected message.
struct FenErrorCase {
  const char* fen;
  FenField field;
  const char* message;
};

// Prints a failing row as its quoted FEN.
void PrintTo(const FenErrorCase& c, std::ostream* out) { *out << '"' << c.fen << '"'; }

class FenErrorTest : public testing::TestWithParam<FenErrorCase> {};

TEST_P(FenErrorTest, SaysWhichFieldIsWrongAndWhatWasExpected) {
  const auto position = Position::fromFen(GetParam().fen);
  // ASSERT first, since error() is read only from a failed result.
  ASSERT_FALSE(position.ok());
  EXPECT_EQ(position.error().field, GetParam().field);
  EXPECT_EQ(position.error().message, GetParam().message);
}

// A wrong number of blank-separated fields is reported under FieldCount: 0 for the empty text, and
// 4 when both counters are missing. The side not to move standing in check is reported under side
// to move. A halfmove clock of 4294967296 and a fullmove number of 99999999999 are rejected rather
// than wrapped. Quoted text is cut to at most 32 bytes without splitting a character: either 32
// ASCII characters, or "a" plus fifteen two-byte é (31 bytes), since a sixteenth é would need 33.
INSTANTIATE_TEST_SUITE_P(
    MalformedFen, FenErrorTest,
    testing::Values(
        FenErrorCase{"", FenField::FieldCount,
                     "Invalid FEN: fields: expected 6 blank-separated fields (placement, side to "
                     "move, castling, en "
                     "passant, halfmove clock, fullmove number), found 0"},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", FenField::FieldCount,
                     "Invalid FEN: fields: expected 6 blank-separated fields (placement, side to "
                     "move, castling, en "
                     "passant, halfmove clock, fullmove number), found 4"},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1", FenField::Placement,
                     "Invalid FEN: piece placement: 7 ranks, expected 8"},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",
                     FenField::Placement,
                     "Invalid FEN: piece placement: more than 8 ranks, expected 8"},
        FenErrorCase{"rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", FenField::Placement,
                     "Invalid FEN: piece placement: rank 7 has 7 squares, expected 8"},
        FenErrorCase{"rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                     FenField::Placement,
                     "Invalid FEN: piece placement: rank 7 has more than 8 squares, expected 8"},
        FenErrorCase{"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                     FenField::Placement,
                     "Invalid FEN: piece placement: unexpected character \"9\", expected a piece "
                     "letter (PNBRQK, "
                     "pnbrqk), a digit 1-8 or \"/\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - 0 1", FenField::Placement,
                     "Invalid FEN: piece placement: 0 white kings, expected 1"},
        FenErrorCase{
            "rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq - 0 1", FenField::Placement,
            "Invalid FEN: piece placement: a pawn on rank 1 or 8, where no pawn can stand"},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                     FenField::SideToMove,
                     "Invalid FEN: side to move: expected \"w\" or \"b\", found \"x\""},
        FenErrorCase{"4k3/4Q3/8/8/8/8/8/4K3 w - - 0 1", FenField::SideToMove,
                     "Invalid FEN: side to move: the side not to move (black) is in check"},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkx - 0 1", FenField::Castling,
                     "Invalid FEN: castling rights: expected \"-\" or each of the letters K, Q, k, "
                     "q at most once, "
                     "found \"KQkx\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KK - 0 1", FenField::Castling,
                     "Invalid FEN: castling rights: expected \"-\" or each of the letters K, Q, k, "
                     "q at most once, "
                     "found \"KK\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w KQkq - 0 1", FenField::Castling,
                     "Invalid FEN: castling rights: K needs the king on e1 and a rook on h1"},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e3 0 1",
                     FenField::EnPassant,
                     "Invalid FEN: en passant square: expected \"-\" or the square on rank 6 that "
                     "a black pawn has "
                     "just passed with a two-square advance, found \"e3\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq e3 0 1",
                     FenField::EnPassant,
                     "Invalid FEN: en passant square: expected \"-\" or the square on rank 3 that "
                     "a white pawn has "
                     "just passed with a two-square advance, found \"e3\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",
                     FenField::HalfmoveClock,
                     "Invalid FEN: halfmove clock: expected a whole number from 0, found \"-1\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0",
                     FenField::FullmoveNumber,
                     "Invalid FEN: fullmove number: expected a whole number from 1, found \"0\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 99999999999",
                     FenField::FullmoveNumber,
                     "Invalid FEN: fullmove number: expected a whole number from 1, found "
                     "\"99999999999\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 4294967296 1",
                     FenField::HalfmoveClock,
                     "Invalid FEN: halfmove clock: expected a whole number from 0, found "
                     "\"4294967296\""},
        // Each run of empty squares is one digit.
        FenErrorCase{"4k3/8/8/8/44/8/8/4K3 w - - 0 1", FenField::Placement,
                     "Invalid FEN: piece placement: rank 4 has two digits in a row (\"44\"), "
                     "expected one digit for each run of empty squares"},
        FenErrorCase{"11111111/8/8/8/8/8/8/4K2k w - - 0 1", FenField::Placement,
                     "Invalid FEN: piece placement: rank 8 has two digits in a row (\"11\"), "
                     "expected one digit for each run of empty squares"},
        // Quotes repeat a short prefix, and cut no character in two.
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR "
                     "white-to-move-and-the-rest-of-a-long-text KQkq - 0 1",
                     FenField::SideToMove,
                     "Invalid FEN: side to move: expected \"w\" or \"b\", found "
                     "\"white-to-move-and-the-rest-of-a-…\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR "
                     "aééééééééééééééééééé KQkq - 0 1",
                     FenField::SideToMove,
                     "Invalid FEN: side to move: expected \"w\" or \"b\", found "
                     "\"aééééééééééééééé…\""},
        FenErrorCase{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNé w KQkq - 0 1",
                     FenField::Placement,
                     "Invalid FEN: piece placement: unexpected character \"é\", expected a "
                     "piece letter (PNBRQK, pnbrqk), a digit 1-8 or \"/\""}));

// A starting FEN, one move in UCI, and the FEN expected after that move.
struct CounterCase {
  const char* fen;
  const char* uci;
  const char* after;
};

void PrintTo(const CounterCase& c, std::ostream* out) { *out << '"' << c.fen << '"'; }

class CounterTest : public testing::TestWithParam<CounterCase> {};

TEST_P(CounterTest, CarriesTheCountersForwardIntoAFenThatReadsBack) {
  const auto position = Position::fromFen(GetParam().fen);
  ASSERT_TRUE(position.ok()) << position.error().message;
  const MoveList moves = position->legalMoves();
  // The move is looked up among the legal moves by its UCI text, so a move that is not legal fails
  // the ASSERT below instead of being played.
  const auto move = std::find_if(moves.begin(), moves.end(),
                                 [&](const Move& m) { return toUci(m) == GetParam().uci; });
  // ASSERT, so the dereference of move below never reaches end().
  ASSERT_NE(move, moves.end());
  const std::string written = position->after(*move).fen();
  EXPECT_EQ(written, GetParam().after);
  // Reading the written FEN again must give the same text, so even counters held at their limit
  // stay valid input.
  const auto reread = Position::fromFen(written);
  ASSERT_TRUE(reread.ok()) << reread.error().message;
  EXPECT_EQ(reread->fen(), written);
}

// A quiet king move raises the halfmove clock by one (17 to 18, 0 to 1), and the fullmove number
// rises only after Black's move (63 to 64). At 4294967295, the fullmove number holds after Black's
// move, and the halfmove clock holds after White's move.
INSTANTIATE_TEST_SUITE_P(
    Cases, CounterTest,
    testing::Values(
        CounterCase{"4k3/8/8/8/8/8/8/4K3 w - - 17 63", "e1d2", "4k3/8/8/8/8/8/3K4/8 b - - 18 63"},
        CounterCase{"4k3/8/8/8/8/8/8/4K3 b - - 17 63", "e8d7", "8/3k4/8/8/8/8/8/4K3 w - - 18 64"},
        // The largest counters stay where they are instead of wrapping to 0.
        CounterCase{"4k3/8/8/8/8/8/8/4K3 b - - 0 4294967295", "e8d7",
                    "8/3k4/8/8/8/8/8/4K3 w - - 1 4294967295"},
        CounterCase{"4k3/8/8/8/8/8/8/4K3 w - - 4294967295 9", "e1d2",
                    "4k3/8/8/8/8/8/3K4/8 b - - 4294967295 9"}));

}  // namespace
}  // namespace vevuru::chess
