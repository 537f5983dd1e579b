// The JSON that crosses the module boundary: requests read and answers written with
// nlohmann::json. Reading never fails with anything but an empty result.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vevuru::wasm {

// Members keep the order in which they are added.
using Json = nlohmann::ordered_json;

// Nothing for text that is not one JSON value, or that nests deeper than the page ever sends.
std::optional<Json> parseJson(std::string_view text);

// The text of an answer; bytes that are no UTF-8 are written as U+FFFD.
std::string jsonText(const Json& json);

// The texts of an array that holds only texts, moved out of the document; nothing for any other
// value or for no value.
std::optional<std::vector<std::string>> takeStrings(Json* json);

}  // namespace vevuru::wasm
