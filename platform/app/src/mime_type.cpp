/*
 * Chooses a MIME type for a served body. mimeTypeOf first sniffs the leading bytes against a table
 * of file signatures and a list of HTML openings. If that finds nothing, it falls back to the
 * requested path's extension, where an unknown extension gives "text/html". Paths ending in ".svg"
 * skip sniffing.
 */
#include "platform/app/mime_type.hpp"

#include <array>
#include <cctype>
#include <utility>

namespace vevuru::platform {

namespace {

using namespace std::string_view_literals;

// A signature matches when the body starts with container and holds bytes at offset; an empty
// container places no demand on the start.
struct Signature {
  std::size_t offset;
  std::string_view bytes;
  std::string_view type;
  std::string_view container = {};  // bytes that must open the file, for RIFF formats
};

// Common signatures; the first match wins, so longer and more specific ones come first.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n"sv, "image/png"},
    Signature{0, "SQLite format 3\0"sv, "application/vnd.sqlite3"},
    Signature{0, "\0asm"sv, "application/wasm"},
    Signature{0, "\xFF\xD8\xFF"sv, "image/jpeg"},
    Signature{0, "GIF87a"sv, "image/gif"},
    Signature{0, "GIF89a"sv, "image/gif"},
    Signature{8, "WEBP"sv, "image/webp", "RIFF"sv},
    Signature{8, "WAVE"sv, "audio/wav", "RIFF"sv},
    Signature{8, "AVI "sv, "video/x-msvideo", "RIFF"sv},
    Signature{4, "ftypavif"sv, "image/avif"},
    Signature{4, "ftypheic"sv, "image/heic"},
    Signature{4, "ftypM4A"sv, "audio/mp4"},
    Signature{4, "ftyp"sv, "video/mp4"},
    Signature{0, "\0\0\1\0"sv, "image/vnd.microsoft.icon"},
    Signature{0, "%PDF-"sv, "application/pdf"},
    Signature{0, "PK\3\4"sv, "application/zip"},
    Signature{0, "\x1F\x8B\x08"sv, "application/gzip"},
    Signature{0, "7z\xBC\xAF\x27\x1C"sv, "application/x-7z-compressed"},
    Signature{0, "Rar!\x1A\x07"sv, "application/vnd.rar"},
    Signature{0, "OggS"sv, "audio/ogg"},
    Signature{0, "fLaC"sv, "audio/flac"},
    Signature{0, "ID3"sv, "audio/mpeg"},
    Signature{0, "\x1A\x45\xDF\xA3"sv, "video/webm"},
    Signature{0, "wOFF"sv, "font/woff"},
    Signature{0, "wOF2"sv, "font/woff2"},
    Signature{0, "OTTO"sv, "font/otf"},
    Signature{0, "\0\1\0\0\0"sv, "font/ttf"},
    Signature{0,
              "\x7F"
              "ELF"sv,
              "application/x-executable"},
    Signature{0, "MZ"sv, "application/vnd.microsoft.portable-executable"},
};

// Tags that mark a body as HTML when they open it (after white space, in any letter case).
constexpr std::array kHtmlOpenings{
    "<!DOCTYPE HTML"sv,
    "<HTML"sv,
    "<HEAD"sv,
    "<SCRIPT"sv,
    "<IFRAME"sv,
    "<H1"sv,
    "<DIV"sv,
    "<FONT"sv,
    "<TABLE"sv,
    "<A"sv,
    "<STYLE"sv,
    "<TITLE"sv,
    "<B"sv,
    "<BODY"sv,
    "<BR"sv,
    "<P"sv,
    "<!--"sv,
};

bool isHtmlWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Upper-cases the text's characters but compares them with the prefix as written, so prefixes must
// be upper case; "<html" and "<HtMl" both match "<HTML".
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

// Leading white space is skipped first. An opening then counts only when the body ends right after
// it or a space or ">" follows. So "<b>" and "<p class" count, but "<bogus" does not.
bool looksLikeHtml(std::string_view body) {
  while (!body.empty() && isHtmlWhiteSpace(body.front())) body.remove_prefix(1);
  for (const auto opening : kHtmlOpenings) {
    if (!startsWithIgnoringCase(body, opening)) continue;
    // A body that is exactly an opening counts. For "<br", "<B" is passed over because "r"
    // follows, and then "<BR" matches the whole body.
    if (body.size() == opening.size()) return true;
    const char next = body[opening.size()];
    if (next == ' ' || next == '>') return true;
  }
  return false;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kExtensions{{
    {"bin", "application/octet-stream"},
    {"css", "text/css"},
    {"less", "text/css"},
    {"sass", "text/css"},
    {"styl", "text/css"},
    {"csv", "text/csv"},
    {"html", "text/html"},
    {"ico", "image/vnd.microsoft.icon"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"json", "application/json"},
    {"jsonld", "application/ld+json"},
    {"mp4", "video/mp4"},
    {"rtf", "application/rtf"},
    {"svg", "image/svg+xml"},
    {"txt", "text/plain"},
}};

}  // namespace

// Signatures are tried in table order and the first hit wins. A RIFF format needs "RIFF" at the
// start and its name at offset 8, so WEBP, WAVE and AVI are told apart by those bytes.
std::optional<std::string_view> sniffMimeType(std::string_view body) {
  for (const auto& signature : kSignatures) {
    if (body.starts_with(signature.container) &&
        body.size() >= signature.offset + signature.bytes.size() &&
        body.substr(signature.offset, signature.bytes.size()) == signature.bytes) {
      return signature.type;
    }
  }
  if (looksLikeHtml(body)) return "text/html";
  return std::nullopt;
}

std::string_view mimeTypeForExtension(std::string_view path) {
  // Only the text after the last dot is compared, with case mattering. A path without a dot is
  // compared whole, so "app.min.js" gives "text/javascript" and "README" gives "text/html".
  const std::size_t dot = path.rfind('.');
  const std::string_view extension = dot == std::string_view::npos ? path : path.substr(dot + 1);
  for (const auto& [known, type] : kExtensions) {
    if (known == extension) return type;
  }
  return "text/html";
}

std::string_view mimeTypeOf(std::string_view body, std::string_view requestedPath) {
  // The suffix test is case-sensitive, so a path ending in ".SVG" is sniffed like any other.
  if (!requestedPath.ends_with(".svg")) {
    if (const auto sniffed = sniffMimeType(body)) return *sniffed;
  }
  return mimeTypeForExtension(requestedPath);
}

}  // namespace vevuru::platform
