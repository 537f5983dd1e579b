#include "json.hpp"

namespace vevuru::wasm {

namespace {
// Requests nest three levels deep; anything far deeper is refused before it is built.
constexpr int kMaxDepth = 32;
}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  bool tooDeep = false;
  auto limitDepth = [&tooDeep](int depth, Json::parse_event_t, Json&) {
    if (depth > kMaxDepth) tooDeep = true;
    return !tooDeep;
  };
  Json json = Json::parse(text.begin(), text.end(), limitDepth, /*allow_exceptions=*/false);
  if (tooDeep || json.is_discarded()) return std::nullopt;
  return json;
}

std::string jsonText(const Json& json) {
  return json.dump(-1, ' ', /*ensure_ascii=*/false, Json::error_handler_t::replace);
}

std::optional<std::vector<std::string>> takeStrings(Json* json) {
  if (!json || !json->is_array()) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(json->size());
  for (Json& item : *json) {
    std::string* text = item.get_ptr<std::string*>();
    if (!text) return std::nullopt;
    texts.push_back(std::move(*text));
  }
  return texts;
}

}  // namespace vevuru::wasm
