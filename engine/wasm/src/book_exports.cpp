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
using vevuru::wasm::Json;
using vevuru::wasm::JsonWriter;

namespace {

// The loaded book and its number; a new load replaces both.
std::optional<book::BookIndex> loadedBook;
int loadedBookNumber = 0;

// The readers below move texts out of the request document, which is dropped afterwards.
std::optional<std::vector<std::string>> texts(Json* json) {
  return json ? json->takeStrings() : std::nullopt;
}

std::optional<std::string> text(Json* json) {
  if (!json || !json->string()) return std::nullopt;
  return std::move(*json->string());
}

std::optional<int> integer(const Json* json) { return json ? json->integer() : std::nullopt; }

// An id or null; nothing when the member is missing or neither.
std::optional<std::optional<int>> optionalInteger(const Json* json) {
  if (!json) return std::nullopt;
  if (json->isNull()) return std::optional<int>();
  if (std::optional<int> value = json->integer()) return value;
  return std::nullopt;
}

std::optional<book::OpeningLine> openingLine(Json& json) {
  book::OpeningLine line;
  std::optional<int> id = integer(json.member("id"));
  std::optional<std::string> family = text(json.member("family"));
  std::optional<std::string> name = text(json.member("name"));
  Json* variation = json.member("variation");
  auto san = texts(json.member("san"));
  auto uci = texts(json.member("uci"));
  auto epdPerPly = texts(json.member("epdPerPly"));
  std::optional<int> plyCount = integer(json.member("plyCount"));
  const Json* isMainLine = json.member("isMainLine");
  std::optional<int> nameRank = integer(json.member("nameRank"));
  if (!id || !family || !name || !variation || !(variation->isNull() || variation->string()) ||
      !san || !uci || !epdPerPly || !plyCount || !isMainLine || !isMainLine->boolean() ||
      !nameRank) {
    return std::nullopt;
  }
  line.id = *id;
  line.family = std::move(*family);
  line.name = std::move(*name);
  if (variation->string()) line.variation = std::move(*variation->string());
  line.san = std::move(*san);
  line.uci = std::move(*uci);
  line.epdPerPly = std::move(*epdPerPly);
  line.plyCount = *plyCount;
  line.isMainLine = *isMainLine->boolean();
  line.nameRank = *nameRank;
  return line;
}

std::optional<book::ClassificationInput> classificationInput(Json& json) {
  auto sanHistory = texts(json.member("sanHistory"));
  auto uciHistory = texts(json.member("uciHistory"));
  auto epdHistory = texts(json.member("epdHistory"));
  auto selectedOpeningId = optionalInteger(json.member("selectedOpeningId"));
  auto selectedVariationId = optionalInteger(json.member("selectedVariationId"));
  if (!sanHistory || !uciHistory || !epdHistory || !selectedOpeningId || !selectedVariationId ||
      sanHistory->size() != uciHistory->size() || epdHistory->size() != uciHistory->size()) {
    return std::nullopt;
  }
  return book::ClassificationInput{std::move(*sanHistory), std::move(*uciHistory),
                                   std::move(*epdHistory), *selectedOpeningId,
                                   *selectedVariationId};
}

std::optional<int> idOf(const book::OpeningLine* line) {
  return line ? std::optional<int>(line->id) : std::nullopt;
}

std::string bookStateJson(const book::BookState& state) {
  JsonWriter json;
  json.beginObject();
  json.key("currentClassification").value(idOf(state.currentClassification));
  json.key("isActiveOpeningLocked").value(state.isActiveOpeningLocked);
  json.key("activeOpening").value(idOf(state.activeOpening));
  json.key("activeVariation").value(idOf(state.activeVariation));
  json.key("availableVariations").beginArray();
  for (const book::OpeningLine* line : state.availableVariations) json.value(line->id);
  json.endArray();
  json.key("nextBookMoves").beginArray();
  for (const book::NextBookMove& move : state.nextBookMoves) {
    json.beginObject();
    json.key("san").value(move.san).key("uci").value(move.uci);
    json.key("openingId").value(move.representative ? move.representative->id : -1);
    json.key("lineCount").value(move.lineCount);
    json.endObject();
  }
  json.endArray();
  json.key("lastBookMove");
  if (state.lastBookMove) {
    json.beginObject();
    json.key("san").value(state.lastBookMove->san).key("ply").value(state.lastBookMove->ply);
    json.endObject();
  } else {
    json.null();
  }
  json.key("lastBookOpening").value(idOf(state.lastBookOpening));
  json.key("lastBookVariation").value(idOf(state.lastBookVariation));
  json.key("isOffBook").value(state.isOffBook);
  json.key("offBookAtPly").value(state.offBookAtPly);
  json.key("isBookCompleted").value(state.isBookCompleted);
  json.key("completedOpeningName").value(state.completedOpeningName);
  json.key("completedVariationName").value(state.completedVariationName);
  json.endObject();
  return json.take();
}

}  // namespace

extern "C" {

// `linesJson`: a JSON array of lines in load order, each with the members id, family, name,
// variation (text or null), san, uci, epdPerPly (lists of texts), plyCount, isMainLine and
// nameRank. Answers { book, familyRoots }: the book's number for later calls and the ids of the
// family root lines in load order.
EMSCRIPTEN_KEEPALIVE const char* vevuru_load_book(const char* linesJson, std::size_t linesLength) {
  std::optional<Json> request = Json::parse(argument(linesJson, linesLength));
  std::vector<Json>* items = request ? request->array() : nullptr;
  if (!items) return failure("TypeError", "The book must be a list of lines");
  std::vector<book::OpeningLine> lines;
  lines.reserve(items->size());
  for (Json& item : *items) {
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
  JsonWriter json;
  json.beginObject().key("book").value(loadedBookNumber).key("familyRoots").beginArray();
  for (const book::OpeningLine& line : loadedBook->lines()) {
    if (loadedBook->byFamilyRoot(line.family) == &line) json.value(line.id);
  }
  json.endArray().endObject();
  return answer(json.take());
}

// `inputJson`: a ClassificationInput, the three histories of equal length and the two selected
// ids (integers or null). Answers the BookState with every line as its id.
EMSCRIPTEN_KEEPALIVE const char* vevuru_classify(int bookNumber, const char* inputJson,
                                                 std::size_t inputLength) {
  if (!loadedBook || bookNumber != loadedBookNumber) {
    return failure("StaleBook", "That book is not the one loaded in the engine");
  }
  std::optional<Json> request = Json::parse(argument(inputJson, inputLength));
  std::optional<book::ClassificationInput> input =
      request ? classificationInput(*request) : std::nullopt;
  if (!input) {
    return failure("TypeError",
                   "A classification needs three histories of equal length and two ids or nulls");
  }
  return answer(bookStateJson(book::classifyPosition(*input, *loadedBook)));
}

}  // extern "C"
