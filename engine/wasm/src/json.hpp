// The JSON that crosses the module boundary: a small document reader for what the page sends and
// a writer for the answers. Reading never fails with anything but an empty result.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vevuru::wasm {

class Json {
 public:
  // Nothing for text that is not one JSON value, or that nests deeper than the page ever sends.
  static std::optional<Json> parse(std::string_view text);

  bool isNull() const { return std::holds_alternative<std::monostate>(value_); }
  std::optional<bool> boolean() const;
  // A number without fraction or exponent that fits an int.
  std::optional<int> integer() const;
  // Null when the value is of another kind. The mutable forms let a reader move texts out of a
  // document it no longer needs.
  std::string* string() { return std::get_if<std::string>(&value_); }
  const std::string* string() const { return std::get_if<std::string>(&value_); }
  std::vector<Json>* array() { return std::get_if<Array>(&value_); }
  const std::vector<Json>* array() const { return std::get_if<Array>(&value_); }
  // The texts of an array that holds only texts, moved out of this document; nothing for any
  // other value.
  std::optional<std::vector<std::string>> takeStrings();
  // The member of an object; null when this is no object or has no such member.
  Json* member(std::string_view key);
  const Json* member(std::string_view key) const { return const_cast<Json*>(this)->member(key); }

 private:
  friend class JsonParser;
  struct Number {
    bool integral;
    std::int64_t value;
  };
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;

  std::variant<std::monostate, bool, Number, std::string, Array, Object> value_;
};

// Writes one JSON value; members and elements are separated as they are added.
class JsonWriter {
 public:
  JsonWriter& beginObject();
  JsonWriter& endObject();
  JsonWriter& beginArray();
  JsonWriter& endArray();
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(int number);
  JsonWriter& value(bool flag);
  JsonWriter& null();
  template <class T>
  JsonWriter& value(const std::optional<T>& maybe) {
    return maybe ? value(*maybe) : null();
  }
  JsonWriter& strings(const std::vector<std::string>& texts);

  std::string take() { return std::move(out_); }

 private:
  void separate();
  std::string out_;
  bool needsComma_ = false;
};

}  // namespace vevuru::wasm
