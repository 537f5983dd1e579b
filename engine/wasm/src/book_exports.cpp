// Book calls of the page: the lines are loaded once, then each classification is one call that
// names lines by id.
#include <emscripten/emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "answer.hpp"
#include "book/book_index.hpp"
#include "book/classifier.hpp"
#include "json.hpp"

using namespace vevuru;
using vevuru::wasm::answer;
using vevuru::wasm::argument;
using vevuru::wasm::failure;
using vevuru::wasm::integer;
using vevuru::wasm::Json;
using vevuru::wasm::jsonText;
using vevuru::wasm::member;
using vevuru::wasm::takeStrings;

namespace {

// The loaded book and its number; a new load replaces both.
std::optional<book::BookIndex> loadedBook;
int loadedBookNumber = 0;

// The readers below move texts out of the request document, which is dropped afterwards.
std::optional<std::string> text(Json* json) {
  std::string* value = json ? json->get_ptr<std::string*>() : nullptr;
  if (!value) return std::nullopt;
  return std::move(*value);
}

// An id or null; nothing when the member is missing or neither.
std::optional<std::optional<int>> optionalInteger(const Json* json) {
  if (!json) return std::nullopt;
  if (json->is_null()) return std::optional<int>();
  if (std::optional<int> value = integer(json)) return value;
  return std::nullopt;
}

std::optional<book::OpeningLine> openingLine(Json& json) {
  book::OpeningLine line;
  std::optional<int> id = integer(member(json, "id"));
  std::optional<std::string> family = text(member(json, "family"));
  std::optional<std::string> name = text(member(json, "name"));
  Json* variation = member(json, "variation");
  auto san = takeStrings(member(json, "san"));
  auto uci = takeStrings(member(json, "uci"));
  auto epdPerPly = takeStrings(member(json, "epdPerPly"));
  std::optional<int> plyCount = integer(member(json, "plyCount"));
  const Json* isMainLine = member(json, "isMainLine");
  std::optional<int> nameRank = integer(member(json, "nameRank"));
  if (!id || !family || !name || !variation || !(variation->is_null() || variation->is_string()) ||
      !san || !uci || !epdPerPly || !plyCount || !isMainLine || !isMainLine->is_boolean() ||
      !nameRank) {
    return std::nullopt;
  }
  line.id = *id;
  line.family = std::move(*family);
  line.name = std::move(*name);
  if (variation->is_string()) line.variation = std::move(*variation->get_ptr<std::string*>());
  line.san = std::move(*san);
  line.uci = std::move(*uci);
  line.epdPerPly = std::move(*epdPerPly);
  line.plyCount = *plyCount;
  line.isMainLine = isMainLine->get<bool>();
  line.nameRank = *nameRank;
  return line;
}

std::optional<book::ClassificationInput> classificationInput(Json& json) {
  auto sanHistory = takeStrings(member(json, "sanHistory"));
  auto uciHistory = takeStrings(member(json, "uciHistory"));
  auto epdHistory = takeStrings(member(json, "epdHistory"));
  auto selectedOpeningId = optionalInteger(member(json, "selectedOpeningId"));
  auto selectedVariationId = optionalInteger(member(json, "selectedVariationId"));
  if (!sanHistory || !uciHistory || !epdHistory || !selectedOpeningId || !selectedVariationId) {
    return std::nullopt;
  }
  return book::ClassificationInput{std::move(*sanHistory), std::move(*uciHistory),
                                   std::move(*epdHistory), *selectedOpeningId,
                                   *selectedVariationId};
}

// A line as its id, or null.
Json idOf(const book::OpeningLine* line) { return line ? Json(line->id) : Json(); }

template <class T>
Json orNull(const std::optional<T>& value) {
  return value ? Json(*value) : Json();
}

std::string bookStateJson(const book::BookState& state) {
  Json available = Json::array();
  for (const book::OpeningLine* line : state.availableVariations) available.push_back(line->id);
  Json nextMoves = Json::array();
  for (const book::NextBookMove& move : state.nextBookMoves) {
    nextMoves.push_back({{"san", move.san},
                         {"uci", move.uci},
                         {"openingId", move.representative ? move.representative->id : -1},
                         {"lineCount", move.lineCount}});
  }
  Json lastBookMove;
  if (state.lastBookMove) {
    lastBookMove = {{"san", state.lastBookMove->san}, {"ply", state.lastBookMove->ply}};
  }
  return jsonText({{"currentClassification", idOf(state.currentClassification)},
                   {"isActiveOpeningLocked", state.isActiveOpeningLocked},
                   {"activeOpening", idOf(state.activeOpening)},
                   {"activeVariation", idOf(state.activeVariation)},
                   {"availableVariations", std::move(available)},
                   {"nextBookMoves", std::move(nextMoves)},
                   {"lastBookMove", std::move(lastBookMove)},
                   {"lastBookOpening", idOf(state.lastBookOpening)},
                   {"lastBookVariation", idOf(state.lastBookVariation)},
                   {"isOffBook", state.isOffBook},
                   {"offBookAtPly", orNull(state.offBookAtPly)},
                   {"isBookCompleted", state.isBookCompleted},
                   {"completedOpeningName", orNull(state.completedOpeningName)},
                   {"completedVariationName", orNull(state.completedVariationName)}});
}

}  // namespace

extern "C" {

// `linesJson`: a JSON array of lines in load order, each with the members id, family, name,
// variation (text or null), san, uci, epdPerPly (lists of texts), plyCount, isMainLine and
// nameRank. Answers { book, familyRoots }: the book's number for later calls and the ids of the
// family root lines in load order.
EMSCRIPTEN_KEEPALIVE const char* vevuru_load_book(const char* linesJson, std::size_t linesLength) {
  std::optional<Json> request = wasm::parseJson(argument(linesJson, linesLength));
  if (!request || !request->is_array())
    return failure("TypeError", "The book must be a list of lines");
  std::vector<book::OpeningLine> lines;
  lines.reserve(request->size());
  for (Json& item : *request) {
    std::optional<book::OpeningLine> line = openingLine(item);
    if (!line) {
      return failure("TypeError",
                     "Line " + std::to_string(lines.size() + 1) + " of the book is malformed");
    }
    lines.push_back(std::move(*line));
  }
  request.reset();

  loadedBook = book::buildBookIndex(std::move(lines));
  loadedBookNumber += 1;
  Json familyRoots = Json::array();
  for (const book::OpeningLine& line : loadedBook->lines()) {
    if (loadedBook->byFamilyRoot(line.family) == &line) familyRoots.push_back(line.id);
  }
  return answer(jsonText({{"book", loadedBookNumber}, {"familyRoots", std::move(familyRoots)}}));
}

// `inputJson`: a ClassificationInput, the three histories (lists of texts, normally of equal
// length) and the two selected ids (integers or null). Answers the BookState with every line as
// its id.
EMSCRIPTEN_KEEPALIVE const char* vevuru_classify(int bookNumber, const char* inputJson,
                                                 std::size_t inputLength) {
  if (!loadedBook || bookNumber != loadedBookNumber) {
    return failure("StaleBook", "That book is not the one loaded in the engine");
  }
  std::optional<Json> request = wasm::parseJson(argument(inputJson, inputLength));
  std::optional<book::ClassificationInput> input =
      request ? classificationInput(*request) : std::nullopt;
  if (!input) {
    return failure("TypeError", "A classification needs three histories and two ids or nulls");
  }
  return answer(bookStateJson(book::classifyPosition(*input, *loadedBook)));
}

}  // extern "C"
