/*
 * Writes JSON text straight into a string: appendJsonString adds one quoted, escaped string, and
 * each JsonObject field call writes a comma when one is needed, then the quoted key and a colon
 * through key(), and then its value.
 */
#include "account/json_text.hpp"

namespace vevuru::account {

void appendJsonString(std::string& out, std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

std::string& JsonObject::key(std::string_view key) {
  if (!first_) out_ += ',';
  first_ = false;
  appendJsonString(out_, key);
  out_ += ':';
  return out_;
}

JsonObject& JsonObject::field(std::string_view key, std::string_view value) {
  appendJsonString(this->key(key), value);
  return *this;
}

JsonObject& JsonObject::field(std::string_view key, std::int64_t value) {
  this->key(key) += std::to_string(value);
  return *this;
}

JsonObject& JsonObject::field(std::string_view key, const std::vector<std::string>& values) {
  std::string& out = this->key(key);
  out += '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    appendJsonString(out, values[i]);
  }
  out += ']';
  return *this;
}

}  // namespace vevuru::account
