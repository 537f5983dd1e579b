// The generated book against the figures its readers rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "chess/move.hpp"
#include "chess/position.hpp"

namespace vevuru::book_builder {
namespace {

using Row = std::vector<std::string>;  // NULL reads as "NULL"

// One read-only connection to the book file named by VEVURU_BOOK_FILE is opened for the whole
// suite and shared by every test through db_.
class BookFileTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(sqlite3_open_v2(VEVURU_BOOK_FILE, &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK)
        << VEVURU_BOOK_FILE;
  }
  static void TearDownTestSuite() { sqlite3_close(db_); }

  // Every column is read as text. If prepare fails, the expectation records it, statement stays
  // null, the loop is skipped and the result is empty.
  static std::vector<Row> query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db_);
    std::vector<Row> rows;
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      Row row;
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = sqlite3_column_text(statement, column);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    return rows;
  }

  // Returns the first column of the first row, or "" when the query returns nothing.
  static std::string value(const std::string& sql) {
    const std::vector<Row> rows = query(sql);
    return rows.empty() || rows[0].empty() ? "" : rows[0][0];
  }

  static sqlite3* db_;
};

sqlite3* BookFileTest::db_ = nullptr;

// Each figure is compared as text because query reads every column as text.
TEST_F(BookFileTest, HasTheStatedFigures) {
  struct Figure {
    const char* what;
    const char* sql;
    const char* expected;
  };
  for (const Figure& figure : {
           Figure{"lines", "SELECT count(*) FROM openings", "3709"},
           Figure{"first id", "SELECT min(id) FROM openings", "1"},
           Figure{"last id", "SELECT max(id) FROM openings", "3709"},
           Figure{"position rows", "SELECT count(*) FROM opening_positions", "35733"},
           Figure{"distinct position keys", "SELECT count(DISTINCT epd) FROM opening_positions",
                  "7639"},
           Figure{"families", "SELECT count(DISTINCT family) FROM openings", "148"},
           Figure{"families with a family-level row",
                  "SELECT count(DISTINCT family) FROM openings WHERE variation IS NULL", "136"},
           Figure{"family-level rows",
                  "SELECT count(*) FROM openings WHERE variation IS NULL AND name = family", "222"},
           Figure{
               "shared names",
               "SELECT count(*) FROM (SELECT name FROM openings GROUP BY name HAVING count(*) > 1)",
               "268"},
           Figure{"rows with a parent", "SELECT count(*) FROM openings WHERE parent_id IS NOT NULL",
                  "3417"},
           Figure{"parents whose moves are a prefix",
                  "SELECT count(*) FROM openings o JOIN openings p ON o.parent_id = p.id "
                  "WHERE substr(o.uci_moves, 1, length(p.uci_moves) + 1) = p.uci_moves || ' '",
                  "1885"},
           Figure{"variation rows without a parent",
                  "SELECT count(*) FROM openings WHERE variation IS NOT NULL AND parent_id IS NULL",
                  "70"},
           Figure{"positions with an en-passant square",
                  "SELECT count(*) FROM opening_positions WHERE epd NOT LIKE '% -'", "34"},
           Figure{"longest line", "SELECT max(ply_count) FROM openings", "36"},
           Figure{"the 36-ply line", "SELECT group_concat(name) FROM openings WHERE ply_count = 36",
                  "Ruy Lopez: Marshall Attack, Main Line, Spassky Variation"},
           Figure{"its position rows",
                  "SELECT count(*) FROM opening_positions p JOIN openings o ON o.id = p.opening_id "
                  "WHERE o.ply_count = 36",
                  "36"},
           Figure{"one-ply lines", "SELECT count(*) FROM openings WHERE ply_count = 1", "20"},
       }) {
    EXPECT_EQ(value(figure.sql), figure.expected) << figure.what;
  }
}

// Because HasTheStatedFigures checks that ids run from 1 to the row count, ordering by id gives
// the order in which the lines were numbered.
TEST_F(BookFileTest, IdsFollowEcoThenNameInCodePointOrder) {
  const std::vector<Row> rows = query("SELECT eco, name FROM openings ORDER BY id");
  ASSERT_FALSE(rows.empty());
  // The rows compare as (eco, name) pairs, so this checks ECO code first and then name.
  EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));  // std::string compares bytes as unsigned
  // Lines that later parts of the system name by id.
  const std::map<int, std::pair<std::string, int>> known = {
      {5, {"Anderssen's Opening", 1}},
      {192, {"Zukertort Opening", 1}},
      {223, {"Zukertort Opening", 2}},
      {560, {"Indian Defense", 2}},
      {591, {"Indian Defense: Knights Variation", 3}},
      {805, {"King's Pawn Game", 1}},
      {1162, {"Sicilian Defense", 2}},
      {1264, {"Sicilian Defense", 3}},
      {1522, {"Sicilian Defense: Najdorf Variation", 10}},
      {1768, {"King's Pawn Game", 2}},
      {2271, {"Scotch Game", 5}},
      {2378, {"Italian Game", 5}},
      {2562, {"Ruy Lopez", 5}},
      {2917, {"Queen's Gambit", 3}},
      {2878, {"London System: Poisoned Pawn Variation", 9}},
  };
  // Each known id must still name the same line with the same ply count. A change to the sort or
  // the data set would shift these ids.
  for (const auto& [id, line] : known) {
    const std::vector<Row> found =
        query("SELECT name, ply_count FROM openings WHERE id = " + std::to_string(id));
    ASSERT_EQ(found.size(), 1u) << id;
    EXPECT_EQ(found[0][0], line.first) << id;
    EXPECT_EQ(found[0][1], std::to_string(line.second)) << id;
  }
}

// Each query counts the rows that break one convention, so every count must be 0.
TEST_F(BookFileTest, EveryRowKeepsTheColumnConventions) {
  // The uci_moves length rule assumes four-character moves joined by single spaces. For example 3
  // plies give 3 * 4 + 2 = 14 = 5 * 3 - 1.
  for (const char* broken : {
           "SELECT count(*) FROM openings WHERE eco NOT GLOB '[A-E][0-9][0-9]'",
           "SELECT count(*) FROM openings WHERE name != CASE WHEN variation IS NULL THEN family "
           "ELSE family || ': ' || variation END",
           "SELECT count(*) FROM openings WHERE variation = '' OR instr(variation, ':') > 0",
           "SELECT count(*) FROM openings WHERE aliases != '[]' OR source != "
           "'lichess-chess-openings'",
           "SELECT count(*) FROM openings WHERE side_to_move != CASE ply_count % 2 WHEN 1 THEN 'b' "
           "ELSE 'w' END",
           "SELECT count(*) FROM openings WHERE is_main_line != (variation IS NULL OR "
           "instr(variation, ',') = 0)",
           "SELECT count(*) FROM openings WHERE parent_id IS NOT NULL AND variation IS NULL",
           "SELECT count(*) FROM (SELECT uci_moves FROM openings GROUP BY uci_moves HAVING "
           "count(*) > 1)",
           "SELECT count(*) FROM openings o WHERE ply_count != (SELECT count(*) FROM "
           "opening_positions "
           "WHERE opening_id = o.id) OR epd_final != (SELECT epd FROM opening_positions "
           "WHERE opening_id = o.id AND ply = o.ply_count)",
           "SELECT count(*) FROM openings WHERE length(uci_moves) != 5 * ply_count - 1",
       }) {
    EXPECT_EQ(value(broken), "0") << broken;
  }
}

// Joining the per-ply san and uci columns in ply order must give back each line's stored move
// strings exactly.
TEST_F(BookFileTest, PositionRowsRepeatTheLineMovesPlyByPly) {
  // The key is opening_id as text, which matches the id column as query returns it.
  std::map<std::string, std::pair<std::string, std::string>> joined;  // id -> (san, uci)
  for (const Row& row :
       query("SELECT opening_id, san, uci FROM opening_positions ORDER BY opening_id, ply")) {
    auto& [san, uci] = joined[row[0]];
    san += (san.empty() ? "" : " ") + row[1];
    uci += (uci.empty() ? "" : " ") + row[2];
  }
  for (const Row& line : query("SELECT id, san_moves, uci_moves FROM openings")) {
    EXPECT_EQ(joined[line[0]].first, line[1]) << line[0];
    EXPECT_EQ(joined[line[0]].second, line[2]) << line[0];
  }
}

// Id 1162 and id 1264 both name "Sicilian Defense". Only the larger id may be a parent, so nothing
// points at 1162 and the Najdorf line points at the largest id.
TEST_F(BookFileTest, ASharedNameParentsThroughItsLargestIdOnly) {
  EXPECT_EQ(value("SELECT count(*) FROM openings WHERE parent_id = 1162"), "0");
  EXPECT_EQ(value("SELECT DISTINCT parent_id FROM openings WHERE name = 'Sicilian Defense: Najdorf "
                  "Variation'"),
            value("SELECT max(id) FROM openings WHERE name = 'Sicilian Defense'"));
}

// The set of one-ply lines must equal the legal moves of a default-constructed Position.
TEST_F(BookFileTest, TheOnePlyLinesAreTheTwentyFirstMoves) {
  std::set<std::string> legal;
  for (const chess::Move& move : chess::Position().legalMoves()) legal.insert(chess::toUci(move));
  std::set<std::string> book;
  for (const Row& row : query("SELECT uci_moves FROM openings WHERE ply_count = 1"))
    book.insert(row[0]);
  EXPECT_EQ(book, legal);
}

// Ordering by rowid gives insertion order. importedAt is only checked for its shape because the
// build time varies.
TEST_F(BookFileTest, MetaRowsInStoredOrder) {
  const std::vector<Row> meta = query("SELECT key, value FROM meta ORDER BY rowid");
  ASSERT_EQ(meta.size(), 4u);
  EXPECT_EQ(meta[0], (Row{"source", "lichess-org/chess-openings"}));
  EXPECT_EQ(meta[1], (Row{"license", "CC0-1.0"}));
  EXPECT_EQ(meta[2][0], "importedAt");
  EXPECT_TRUE(
      std::regex_match(meta[2][1], std::regex(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)")))
      << meta[2][1];
  EXPECT_EQ(meta[3], (Row{"lineCount", "3709"}));
}

// sql IS NOT NULL leaves out the indexes SQLite makes itself, so only the declared indexes are
// listed.
TEST_F(BookFileTest, SchemaAndFileFormat) {
  EXPECT_EQ(
      query(
          "SELECT name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"),
      (std::vector<Row>{{"idx_openings_eco"},
                        {"idx_openings_epd"},
                        {"idx_openings_family"},
                        {"idx_openings_name"},
                        {"idx_openings_uci"},
                        {"idx_positions_epd"}}));
  EXPECT_EQ(query("SELECT name FROM pragma_table_info('openings') ORDER BY cid"),
            (std::vector<Row>{{"id"},
                              {"eco"},
                              {"family"},
                              {"name"},
                              {"variation"},
                              {"aliases"},
                              {"san_moves"},
                              {"uci_moves"},
                              {"epd_final"},
                              {"parent_id"},
                              {"source"},
                              {"ply_count"},
                              {"side_to_move"},
                              {"is_main_line"}}));
  // The pk column gives the place in the primary key: opening_id 1 and ply 2 form a composite key.
  EXPECT_EQ(query("SELECT name, type, \"notnull\", pk FROM pragma_table_info('opening_positions') "
                  "ORDER BY cid"),
            (std::vector<Row>{{"opening_id", "INTEGER", "1", "1"},
                              {"ply", "INTEGER", "1", "2"},
                              {"san", "TEXT", "1", "0"},
                              {"uci", "TEXT", "1", "0"},
                              {"epd", "TEXT", "1", "0"}}));
  EXPECT_EQ(value("PRAGMA page_size"), "4096");
  // A zero freelist count, together with the size check below, means the file holds no unused
  // pages.
  EXPECT_EQ(value("PRAGMA freelist_count"), "0");
  EXPECT_EQ(value("PRAGMA encoding"), "UTF-8");
  EXPECT_EQ(value("PRAGMA auto_vacuum"), "0");
  EXPECT_EQ(value("PRAGMA user_version"), "0");
  EXPECT_EQ(value("PRAGMA application_id"), "0");
  // The file size must equal page_count * 4096, so the file holds no bytes beyond its pages.
  EXPECT_EQ(std::filesystem::file_size(VEVURU_BOOK_FILE),
            std::stoull(value("PRAGMA page_count")) * 4096);

  // File header: rollback journal (format versions 1) and schema format 4.
  std::FILE* file = std::fopen(VEVURU_BOOK_FILE, "rb");
  ASSERT_NE(file, nullptr);
  unsigned char header[100];
  ASSERT_EQ(std::fread(header, 1, sizeof header, file), sizeof header);
  std::fclose(file);
  // Bytes 18 and 19 are the write and read format versions of the SQLite file header.
  EXPECT_EQ(header[18], 1);
  EXPECT_EQ(header[19], 1);
  // Byte 47 is the low byte of the four-byte big-endian schema format number stored at offset 44.
  EXPECT_EQ(header[47], 4);
}

}  // namespace
}  // namespace vevuru::book_builder
