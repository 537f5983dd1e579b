// The build on small data sets: a fault names its file, line and move or convention, and no
// partial book is left behind; a sound data set gives the same bytes every time.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "book_builder/build_book.hpp"

namespace vevuru::book_builder {
namespace {

namespace fs = std::filesystem;

constexpr const char* header = "eco\tname\tpgn\n";

class BuildTest : public testing::Test {
 protected:
  void SetUp() override {
    // A new folder for each test, so that two test runs on one machine never meet.
    std::string folder = testing::TempDir() + "book-builder-XXXXXX";
    // mkdtemp fills in the XXXXXX of the buffer in place, so folder holds the real path
    // afterwards.
    ASSERT_NE(mkdtemp(folder.data()), nullptr) << "cannot make a folder in " << testing::TempDir();
    root_ = folder;
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "out");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Writes a.tsv ... e.tsv: each holds the header and the given rows (none by default).
  void writeDataSet(const std::map<std::string, std::string>& rows) const {
    // Every file is written each time, with an empty body when none is given, because readDataSet
    // needs all five files with their headers.
    for (const char* file : {"a.tsv", "b.tsv", "c.tsv", "d.tsv", "e.tsv"}) {
      const auto found = rows.find(file);
      // The row text is appended verbatim, so each row must end with its own newline.
      std::ofstream(root_ / "data" / file) << header << (found == rows.end() ? "" : found->second);
    }
  }

  fs::path book() const { return root_ / "out" / "openings.db"; }

  // A fixed importedAt keeps the output of separate builds comparable byte for byte.
  auto build() const { return buildBook(root_ / "data", book(), "2026-06-17T00:38:43.030Z"); }

  // Lists everything in the output folder, so a leftover file, partial or temporary, shows up.
  std::vector<fs::path> outputFiles() const {
    return {fs::directory_iterator(root_ / "out"), fs::directory_iterator()};
  }

  fs::path root_;
};

const std::string goodRows =
    "A00\tAmar Opening\t1. Nh3\nA00\tAmar Opening: Paris Gambit\t1. Nh3 d5 2. g3 e5 3. f4\n";

struct FaultCase {
  const char* name;
  const char* file;
  std::string rows;
  std::string message;  // "{data}" stands for the data-set folder
};

// Prints only the case name in gtest output.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class BuildFaultTest : public BuildTest, public testing::WithParamInterface<FaultCase> {};

TEST_P(BuildFaultTest, NamesTheFaultAndLeavesNoFile) {
  writeDataSet({{GetParam().file, GetParam().rows}});
  const auto result = build();
  ASSERT_FALSE(result.ok());
  std::string expected = GetParam().message;
  // Replaces each six-character "{data}" placeholder with the real data folder.
  for (std::size_t at; (at = expected.find("{data}")) != std::string::npos;) {
    expected.replace(at, 6, (root_ / "data").string());
  }
  EXPECT_EQ(result.error().message, expected);
  // The output folder must stay empty after a failed build.
  EXPECT_TRUE(outputFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BuildFaultTest,
    testing::Values(
        FaultCase{"UnplayableMove", "a.tsv",
                  goodRows + "A00\tAmar Opening: Gent\t1. Nh3 d5 2. Nh3\n",
                  "{data}/a.tsv:4: move 3 \"Nh3\" cannot be played: no legal move matches it in "
                  "this position"},
        FaultCase{
            "TextThatIsNoMove", "d.tsv", "D00\tQueen's Pawn Game\t1. d4 d5 2. ??\n",
            "{data}/d.tsv:2: move 3 \"??\" cannot be played: not a move in SAN or from-to squares"},
        FaultCase{"BadEco", "a.tsv", "F00\tAmar Opening\t1. Nh3\n",
                  "{data}/a.tsv:2: ECO code \"F00\" is not a letter A-E followed by two digits"},
        FaultCase{
            "VariationWithColon", "a.tsv", "A00\tAmar Opening: Paris: Gent\t1. Nh3\n",
            "{data}/a.tsv:2: name \"Amar Opening: Paris: Gent\": a variation cannot contain \":\""},
        FaultCase{"EmptyVariationName", "a.tsv", "A00\tAmar Opening: Paris, \t1. Nh3\n",
                  "{data}/a.tsv:2: name \"Amar Opening: Paris, \" has an empty variation name"},
        FaultCase{"DuplicateMoves", "a.tsv", goodRows + "A01\tNimzo-Larsen Attack\t1. Nh3\n",
                  "{data}/a.tsv:4: the same moves as {data}/a.tsv:2 (\"Amar Opening\"); no two "
                  "lines may share their moves"},
        FaultCase{"NoMoves", "b.tsv", "B00\tKing's Pawn\t\n",
                  "{data}/b.tsv:2: the line has no moves"},
        FaultCase{"WrongColumns", "c.tsv", "C00\tFrench Defense\n",
                  "{data}/c.tsv:2: expected 3 tab-separated columns (eco, name, pgn), found 2"}),
    [](const testing::TestParamInfo<FaultCase>& row) { return row.param.name; });

// e.tsv is read last, so the four other files pass first and the fault must come from e.tsv.
TEST_F(BuildTest, RefusesAFileWithoutItsHeader) {
  // An empty file has no header either: it must not pass for a file without rows.
  for (const char* content : {"E00\tQueen's Pawn Game\t1. d4\n", ""}) {
    // writeDataSet runs again on each pass, so every pass starts from five valid files.
    writeDataSet({});
    std::ofstream(root_ / "data" / "e.tsv") << content;
    const auto result = build();
    ASSERT_FALSE(result.ok()) << '"' << content << '"';
    EXPECT_EQ(result.error().message, (root_ / "data" / "e.tsv").string() +
                                          ":1: expected the header \"eco<TAB>name<TAB>pgn\"");
  }
}

// c.tsv is missing while a.tsv and b.tsv are valid, so the read must get as far as c.tsv before
// failing.
TEST_F(BuildTest, RefusesAMissingFile) {
  writeDataSet({});
  fs::remove(root_ / "data" / "c.tsv");
  const auto result = build();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, (root_ / "data" / "c.tsv").string() + ": cannot be read");
}

// "Nh4" cannot be played from the start. The existing book must keep its content, and no other
// file may appear beside it.
TEST_F(BuildTest, AFailedBuildKeepsThePreviousBook) {
  std::ofstream(book()) << "previous book";
  writeDataSet({{"a.tsv", "A00\tAmar Opening\t1. Nh4\n"}});
  ASSERT_FALSE(build().ok());
  std::ifstream in(book());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "previous book");
  EXPECT_EQ(outputFiles().size(), 1u);
}

std::string bytesOf(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Builds the full data set named by VEVURU_OPENINGS_DATA twice to the same path. The second build
// must reproduce the first file's bytes and leave only that one file.
TEST_F(BuildTest, TheSameDataSetGivesTheSameBytes) {
  const auto first = buildBook(VEVURU_OPENINGS_DATA, book(), "2026-06-17T00:38:43.030Z");
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(first->lines, 3709u);
  EXPECT_EQ(first->positions, 35733u);
  const std::string bytes = bytesOf(book());
  const auto second = buildBook(VEVURU_OPENINGS_DATA, book(), "2026-06-17T00:38:43.030Z");
  ASSERT_TRUE(second.ok()) << second.error().message;
  EXPECT_EQ(bytesOf(book()), bytes);
  EXPECT_EQ(outputFiles().size(), 1u);
}

}  // namespace
}  // namespace vevuru::book_builder
