// JSON text written straight into a string, with no document built first: the saved records, and
// the lists of them that most reads answer with, cost one allocation rather than several a field.
// Keys are written in the order given; the records give theirs in the order of their keys, as a
// document of the JSON library would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vevuru::account {

// Appends `text` as a JSON string. It must be UTF-8, as everything the service keeps is.
void appendJsonString(std::string& out, std::string_view text);

// One JSON object appended to `out`, its fields added in turn and closed when it goes.
class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  ~JsonObject() { out_ += '}'; }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;

  JsonObject& field(std::string_view key, std::string_view value);
  JsonObject& field(std::string_view key, std::int64_t value);
  JsonObject& field(std::string_view key, const std::vector<std::string>& values);
  // Starts a field whose value the caller appends next.
  std::string& key(std::string_view key);

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace vevuru::account
