// The JSON that crosses the module boundary: the replay's list of moves read, every answer written.
// Its texts are WTF-8: UTF-8 that also carries a lone surrogate of a JavaScript string as the three
// bytes of its code unit, so that any string the page holds crosses and comes back unchanged. In
// JSON text a lone surrogate stands as its \u escape, as JSON.stringify writes it and JSON.parse
// reads it; a general JSON library refuses the one and replaces the other.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vevuru::wasm {

// The texts of a JSON array that holds only strings; nothing for any other text, and for bytes
// inside a string that are no WTF-8. The two halves of a pair read as their character, each half
// written as a \u escape or as its three bytes.
std::optional<std::vector<std::string>> readTextList(std::string_view json);

// A JSON object, its members in the order they are added. Bytes of a text that are no WTF-8 are
// written as U+FFFD.
class JsonObject {
 public:
  JsonObject& add(std::string_view name, std::string_view text);
  JsonObject& add(std::string_view name, int number);
  JsonObject& add(std::string_view name, std::span<const std::string> texts);
  JsonObject& add(std::string_view name, const JsonObject& object);
  std::string text() const;

 private:
  void addName(std::string_view name);

  // "{" and the members so far.
  std::string members_ = "{";
};

// The texts as a JSON array, as the page sends a list of moves.
std::string jsonTextList(std::span<const std::string> texts);

}  // namespace vevuru::wasm
