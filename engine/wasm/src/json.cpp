#include "json.hpp"

#include <cstdint>

namespace vevuru::wasm {
namespace {

bool isContinuation(std::string_view text, std::size_t at) {
  return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// The length of the WTF-8 sequence at `at`, or 0 when the bytes there are none: UTF-8's rules,
// except that ED may lead the three bytes of a surrogate.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + 1 >= text.size()) return 0;
  const auto second = static_cast<unsigned char>(text[at + 1]);
  if (second < low || second > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (!isContinuation(text, at + k)) return 0;
  }
  return length;
}

// A surrogate's three bytes: ED, then A0..BF.
bool isSurrogate(std::string_view sequence) {
  return sequence.size() == 3 && static_cast<unsigned char>(sequence[0]) == 0xED &&
         static_cast<unsigned char>(sequence[1]) >= 0xA0;
}

// The code unit of a surrogate's three bytes.
std::uint32_t surrogateUnit(std::string_view sequence) {
  return 0xD000 | ((static_cast<unsigned char>(sequence[1]) & 0x3F) << 6) |
         (static_cast<unsigned char>(sequence[2]) & 0x3F);
}

constexpr char kHexDigits[] = "0123456789abcdef";

void appendEscape(std::string& out, unsigned unit) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHexDigits[(unit >> shift) & 0xF];
}

// A byte that stands for itself inside a JSON string: printable ASCII but the quote and the
// backslash. Runs of them, all of a move or a FEN, are copied at once.
bool isPlain(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x20 && value < 0x80 && value != '"' && value != '\\';
}

// Where the run of plain bytes from `at` on ends.
std::size_t plainRunEnd(std::string_view text, std::size_t at) {
  while (at < text.size() && isPlain(text[at])) ++at;
  return at;
}

void appendQuoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t plainEnd = plainRunEnd(text, at);
    out.append(text.substr(at, plainEnd - at));
    at = plainEnd;
    if (at == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = sequenceLength(text, at);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      at += 1;
      continue;
    }
    const std::string_view sequence = text.substr(at, length);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
    } else if (byte < 0x20) {
      appendEscape(out, byte);
    } else if (isSurrogate(sequence)) {
      appendEscape(out, surrogateUnit(sequence));
    } else {
      out += sequence;
    }
    at += length;
  }
  out += '"';
}

// The code point as UTF-8, a surrogate as its three bytes.
void appendCodePoint(std::string& out, std::uint32_t point) {
  auto byte = [&out](std::uint32_t value) { out += static_cast<char>(value); };
  if (point < 0x80) {
    byte(point);
  } else if (point < 0x800) {
    byte(0xC0 | (point >> 6));
    byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    byte(0xE0 | (point >> 12));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  } else {
    byte(0xF0 | (point >> 18));
    byte(0x80 | ((point >> 12) & 0x3F));
    byte(0x80 | ((point >> 6) & 0x3F));
    byte(0x80 | (point & 0x3F));
  }
}

void appendTextList(std::string& out, std::span<const std::string> texts) {
  out += '[';
  for (std::size_t k = 0; k < texts.size(); ++k) {
    if (k > 0) out += ',';
    appendQuoted(out, texts[k]);
  }
  out += ']';
}

bool isHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Appends a code point or a surrogate that a string holds, as a \u escape or as its own bytes. A
// low surrogate right after a high one joins it into their character, however each was written, as
// JSON.parse reads them; any other surrogate stands alone.
void appendJoiningHalves(std::string& value, std::uint32_t point) {
  const std::string_view last =
      value.size() >= 3 ? std::string_view(value).substr(value.size() - 3) : std::string_view();
  if (isLowSurrogate(point) && isSurrogate(last) && isHighSurrogate(surrogateUnit(last))) {
    point = 0x10000 + ((surrogateUnit(last) - 0xD800) << 10) + (point - 0xDC00);
    value.resize(value.size() - 3);
  }
  appendCodePoint(value, point);
}

// Reads JSON text from the front; every read checks the end of the text.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return at_ == text_.size(); }

  void skipBlanks() {
    while (!atEnd() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // Takes `expected` when it comes next.
  bool take(char expected) {
    if (atEnd() || text_[at_] != expected) return false;
    ++at_;
    return true;
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string value;
    while (!atEnd()) {
      const std::size_t plainEnd = plainRunEnd(text_, at_);
      value.append(text_.substr(at_, plainEnd - at_));
      at_ = plainEnd;
      if (atEnd()) break;
      const auto byte = static_cast<unsigned char>(text_[at_]);
      if (byte == '"') {
        ++at_;
        return value;
      }
      if (byte < 0x20) return std::nullopt;
      if (byte == '\\') {
        ++at_;
        if (!escape(value)) return std::nullopt;
        continue;
      }
      const std::size_t length = sequenceLength(text_, at_);
      if (length == 0) return std::nullopt;
      const std::string_view sequence = text_.substr(at_, length);
      at_ += length;
      if (isSurrogate(sequence)) {
        appendJoiningHalves(value, surrogateUnit(sequence));
      } else {
        value += sequence;
      }
    }
    return std::nullopt;
  }

 private:
  // The escape after a backslash.
  bool escape(std::string& value) {
    if (atEnd()) return false;
    const char kind = text_[at_++];
    switch (kind) {
      case '"':
      case '\\':
      case '/':
        value += kind;
        return true;
      case 'b':
        value += '\b';
        return true;
      case 'f':
        value += '\f';
        return true;
      case 'n':
        value += '\n';
        return true;
      case 'r':
        value += '\r';
        return true;
      case 't':
        value += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::optional<std::uint32_t> unit = hexUnit();
    if (!unit) return false;
    appendJoiningHalves(value, *unit);
    return true;
  }

  std::optional<std::uint32_t> hexUnit() {
    if (text_.size() - at_ < 4) return std::nullopt;
    std::uint32_t unit = 0;
    for (int k = 0; k < 4; ++k) {
      const char digit = text_[at_++];
      unit <<= 4;
      if (digit >= '0' && digit <= '9') {
        unit |= static_cast<std::uint32_t>(digit - '0');
      } else if (digit >= 'a' && digit <= 'f') {
        unit |= static_cast<std::uint32_t>(digit - 'a' + 10);
      } else if (digit >= 'A' && digit <= 'F') {
        unit |= static_cast<std::uint32_t>(digit - 'A' + 10);
      } else {
        return std::nullopt;
      }
    }
    return unit;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<std::string>> readTextList(std::string_view json) {
  Reader reader(json);
  std::vector<std::string> texts;
  reader.skipBlanks();
  if (!reader.take('[')) return std::nullopt;
  reader.skipBlanks();
  if (!reader.take(']')) {
    do {
      reader.skipBlanks();
      std::optional<std::string> text = reader.string();
      if (!text) return std::nullopt;
      texts.push_back(std::move(*text));
      reader.skipBlanks();
    } while (reader.take(','));
    if (!reader.take(']')) return std::nullopt;
  }
  reader.skipBlanks();
  if (!reader.atEnd()) return std::nullopt;
  return texts;
}

JsonObject& JsonObject::add(std::string_view name, std::string_view text) {
  addName(name);
  appendQuoted(members_, text);
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, int number) {
  addName(name);
  members_ += std::to_string(number);
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, std::span<const std::string> texts) {
  addName(name);
  appendTextList(members_, texts);
  return *this;
}

JsonObject& JsonObject::add(std::string_view name, const JsonObject& object) {
  addName(name);
  members_ += object.text();
  return *this;
}

std::string JsonObject::text() const { return members_ + "}"; }

void JsonObject::addName(std::string_view name) {
  if (members_.size() > 1) members_ += ',';
  appendQuoted(members_, name);
  members_ += ':';
}

std::string jsonTextList(std::span<const std::string> texts) {
  std::string list;
  appendTextList(list, texts);
  return list;
}

}  // namespace vevuru::wasm
