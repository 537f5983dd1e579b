#include "json.hpp"

#include <limits>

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

Json* member(Json& json, std::string_view key) {
  if (!json.is_object()) return nullptr;
  auto found = json.find(key);
  return found == json.end() ? nullptr : &*found;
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

std::optional<int> integer(const Json* json) {
  if (!json || !json->is_number_integer()) return std::nullopt;
  if (json->is_number_unsigned()) {
    auto value = json->get<std::uint64_t>();
    if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
    return static_cast<int>(value);
  }
  auto value = json->get<std::int64_t>();
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace vevuru::wasm
