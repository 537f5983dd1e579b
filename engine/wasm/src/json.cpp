#include "json.hpp"

#include <charconv>

namespace vevuru::wasm {

// Recursive descent over the text; depth is bounded so that hostile input cannot exhaust the stack.
class JsonParser {
 public:
  explicit JsonParser(std::string_view text) : text_(text) {}

  std::optional<Json> document() {
    std::optional<Json> root = value(0);
    skipSpace();
    if (!root || at_ != text_.size()) return std::nullopt;
    return root;
  }

 private:
  static constexpr int kMaxDepth = 32;

  std::optional<Json> value(int depth) {
    if (depth > kMaxDepth) return std::nullopt;
    skipSpace();
    if (at_ >= text_.size()) return std::nullopt;
    switch (text_[at_]) {
      case '{': {
        ++at_;
        Json::Object members;
        if (consume('}')) return make(std::move(members));
        do {
          skipSpace();
          std::optional<std::string> name = string();
          if (!name || !consume(':')) return std::nullopt;
          std::optional<Json> member = value(depth + 1);
          if (!member) return std::nullopt;
          members.emplace_back(std::move(*name), std::move(*member));
        } while (consume(','));
        if (!consume('}')) return std::nullopt;
        return make(std::move(members));
      }
      case '[': {
        ++at_;
        Json::Array elements;
        if (consume(']')) return make(std::move(elements));
        do {
          std::optional<Json> element = value(depth + 1);
          if (!element) return std::nullopt;
          elements.push_back(std::move(*element));
        } while (consume(','));
        if (!consume(']')) return std::nullopt;
        return make(std::move(elements));
      }
      case '"': {
        std::optional<std::string> text = string();
        if (!text) return std::nullopt;
        return make(std::move(*text));
      }
      case 't':
        if (!literal("true")) return std::nullopt;
        return make(true);
      case 'f':
        if (!literal("false")) return std::nullopt;
        return make(false);
      case 'n':
        if (!literal("null")) return std::nullopt;
        return Json();
      default:
        return number();
    }
  }

  template <class T>
  static Json make(T&& content) {
    Json json;
    json.value_ = std::forward<T>(content);
    return json;
  }

  std::optional<Json> number() {
    std::size_t start = at_;
    if (peek('-')) ++at_;
    if (peek('0')) {
      ++at_;
    } else if (!digits()) {
      return std::nullopt;
    }
    bool integral = true;
    if (peek('.')) {
      ++at_;
      if (!digits()) return std::nullopt;
      integral = false;
    }
    if (peek('e') || peek('E')) {
      ++at_;
      if (peek('+') || peek('-')) ++at_;
      if (!digits()) return std::nullopt;
      integral = false;
    }
    Json::Number parsed{integral, 0};
    if (integral) {
      auto [end, error] = std::from_chars(text_.data() + start, text_.data() + at_, parsed.value);
      // Too large for 64 bits: still a number, only not one that any field accepts.
      if (error != std::errc() || end != text_.data() + at_) parsed.integral = false;
    }
    return make(parsed);
  }

  bool digits() {
    std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }

  std::optional<std::string> string() {
    if (!consume('"')) return std::nullopt;
    std::string out;
    while (at_ < text_.size()) {
      // Copy the run up to the next quote, escape or control character at once.
      std::size_t run = at_;
      while (run < text_.size() && text_[run] != '"' && text_[run] != '\\' &&
             static_cast<unsigned char>(text_[run]) >= 0x20) {
        ++run;
      }
      out.append(text_.substr(at_, run - at_));
      at_ = run;
      if (at_ >= text_.size()) break;
      char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') return std::nullopt;  // a control character
      if (at_ >= text_.size()) return std::nullopt;
      switch (text_[at_++]) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          std::optional<char32_t> unit = hex4();
          if (!unit) return std::nullopt;
          char32_t code = *unit;
          if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
            std::size_t back = at_;
            at_ += 2;
            std::optional<char32_t> low = hex4();
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
              code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
            } else {
              at_ = back;
            }
          }
          // A lone surrogate has no UTF-8 form.
          if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
          appendUtf8(out, code);
          break;
        }
        default:
          return std::nullopt;
      }
    }
    return std::nullopt;
  }

  std::optional<char32_t> hex4() {
    if (text_.size() - at_ < 4) return std::nullopt;
    char32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text_[at_++];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      code = code * 16 + static_cast<char32_t>(digit);
    }
    return code;
  }

  static void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

  bool consume(char c) {
    skipSpace();
    if (!peek(c)) return false;
    ++at_;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<Json> Json::parse(std::string_view text) { return JsonParser(text).document(); }

std::optional<bool> Json::boolean() const {
  if (const bool* flag = std::get_if<bool>(&value_)) return *flag;
  return std::nullopt;
}

std::optional<int> Json::integer() const {
  const Number* number = std::get_if<Number>(&value_);
  if (!number || !number->integral || number->value < INT32_MIN || number->value > INT32_MAX) {
    return std::nullopt;
  }
  return static_cast<int>(number->value);
}

std::optional<std::vector<std::string>> Json::takeStrings() {
  Array* items = std::get_if<Array>(&value_);
  if (!items) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(items->size());
  for (Json& item : *items) {
    std::string* text = item.string();
    if (!text) return std::nullopt;
    texts.push_back(std::move(*text));
  }
  return texts;
}

Json* Json::member(std::string_view key) {
  Object* object = std::get_if<Object>(&value_);
  if (!object) return nullptr;
  for (auto& [name, json] : *object) {
    if (name == key) return &json;
  }
  return nullptr;
}

void JsonWriter::separate() {
  if (needsComma_) out_ += ',';
}

JsonWriter& JsonWriter::beginObject() {
  separate();
  out_ += '{';
  needsComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::endObject() {
  out_ += '}';
  needsComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::beginArray() {
  separate();
  out_ += '[';
  needsComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::endArray() {
  out_ += ']';
  needsComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  value(name);
  out_ += ':';
  needsComma_ = false;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  out_ += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static constexpr char kHexDigits[] = "0123456789abcdef";
          out_ += "\\u00";
          out_ += kHexDigits[(c >> 4) & 0xF];
          out_ += kHexDigits[c & 0xF];
        } else {
          out_ += c;
        }
    }
  }
  out_ += '"';
  needsComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(int number) {
  separate();
  char digits[12];
  out_.append(digits, std::to_chars(digits, digits + sizeof digits, number).ptr);
  needsComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  separate();
  out_ += flag ? "true" : "false";
  needsComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ += "null";
  needsComma_ = true;
  return *this;
}

JsonWriter& JsonWriter::strings(const std::vector<std::string>& texts) {
  beginArray();
  for (const std::string& text : texts) value(text);
  return endArray();
}

}  // namespace vevuru::wasm
