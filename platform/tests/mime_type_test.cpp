#include <gtest/gtest.h>

#include "platform/app/mime_type.hpp"

namespace vevuru::platform {
namespace {

using namespace std::string_view_literals;

TEST(MimeType, SniffsTheBodyFirstAndFallsBackOnTheExtension) {
  const struct {
    std::string_view body;
    std::string_view path;
    std::string_view type;
  } cases[] = {
      // The HTML patterns: after white space, in any case, followed by a blank, ">" or the end.
      {"<!doctype html><p>", "page.js", "text/html"},
      {" \t\r\n<HTML lang=en>", "x.css", "text/html"},
      {"<p", "x.txt", "text/html"},
      {"<!-- note -->", "x.json", "text/html"},
      {"<br>", "x", "text/html"},
      {"<bx>", "x.css", "text/css"},  // "<B" is not followed by a blank or ">"
      {"<html5>", "x.json", "application/json"},
      {"hello", "x.txt", "text/plain"},
      // Signatures.
      {"\x89PNG\r\n\x1A\n...."sv, "favicon.ico", "image/png"},
      {"SQLite format 3\0...."sv, "openings.db", "application/vnd.sqlite3"},
      {"\0asm\1\0\0\0"sv, "engine.wasm", "application/wasm"},
      {"GIF89a..", "x", "image/gif"},
      {"RIFF\0\0\0\0WEBPVP8 "sv, "x", "image/webp"},
      {"XXXX\0\0\0\0WEBPVP8 "sv, "x.bin", "application/octet-stream"},  // no RIFF container
      {"%PDF-1.7", "x", "application/pdf"},
      {"wOF2....", "x", "font/woff2"},
      // SVG is text: it is never sniffed.
      {"<svg xmlns='http://www.w3.org/2000/svg'/>", "logo.svg", "image/svg+xml"},
      {"<p>an SVG path</p>", "logo.svg", "image/svg+xml"},
      // The extension table: case-sensitive; unknown extensions and none at all give HTML.
      {"body{}", "a/styles.css", "text/css"},
      {"x", "a.styl", "text/css"},
      {"x", "a.mjs", "text/javascript"},
      {"x", "a.JS", "text/html"},
      {"x", "a.jsonld", "application/ld+json"},
      {"x", "a.ico", "image/vnd.microsoft.icon"},
      {"x", "a.csv", "text/csv"},
      {"x", "a.rtf", "application/rtf"},
      {"x", "a.mp4", "video/mp4"},
      {"x", "a.wasm", "text/html"},
      {"x", "README", "text/html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mimeTypeOf(c.body, c.path), c.type) << "path " << c.path;
  }
}

}  // namespace
}  // namespace vevuru::platform
