#include "html_scripts.hpp"

#include <cctype>

namespace vevuru::asset_packer {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Position of the next case-insensitive occurrence of a lower-case needle, or npos.
std::size_t findIgnoringCase(std::string_view text, std::string_view needle, std::size_t from) {
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && lower(text[i + k]) == needle[k]) ++k;
    if (k == needle.size()) return i;
  }
  return std::string_view::npos;
}

struct OpenTag {
  std::size_t end;  // just after ">"
  bool hasSrc;
};

// Reads the attributes of a start tag from just after its name up to its ">".
OpenTag readOpenTag(std::string_view html, std::size_t at) {
  bool hasSrc = false;
  while (at < html.size() && html[at] != '>') {
    if (isSpace(html[at]) || html[at] == '/') {
      ++at;
      continue;
    }
    const std::size_t nameStart = at;
    while (at < html.size() && !isSpace(html[at]) && html[at] != '=' && html[at] != '>') ++at;
    std::string name(html.substr(nameStart, at - nameStart));
    for (char& c : name) c = lower(c);
    hasSrc = hasSrc || name == "src";
    while (at < html.size() && isSpace(html[at])) ++at;
    if (at < html.size() && html[at] == '=') {
      ++at;
      while (at < html.size() && isSpace(html[at])) ++at;
      if (at < html.size() && (html[at] == '"' || html[at] == '\'')) {
        const char quote = html[at];
        const std::size_t close = html.find(quote, at + 1);
        at = close == std::string_view::npos ? html.size() : close + 1;
      } else {
        while (at < html.size() && !isSpace(html[at]) && html[at] != '>') ++at;
      }
    }
  }
  return {at < html.size() ? at + 1 : html.size(), hasSrc};
}

// The HTML parser reads every CRLF pair and every lone CR as LF before anything else; a script's
// hash is taken over the text the browser sees.
std::string withLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out += text[i];
    } else {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> inlineScripts(std::string_view html) {
  std::vector<std::string> scripts;
  std::size_t at = 0;
  while ((at = findIgnoringCase(html, "<script", at)) != std::string_view::npos) {
    const std::size_t afterName = at + 7;
    if (afterName < html.size() && !isSpace(html[afterName]) && html[afterName] != '>' &&
        html[afterName] != '/') {
      at = afterName;  // another tag such as <scripts>
      continue;
    }
    const OpenTag tag = readOpenTag(html, afterName);
    std::size_t close = findIgnoringCase(html, "</script", tag.end);
    if (close == std::string_view::npos) close = html.size();
    const std::string_view text = html.substr(tag.end, close - tag.end);
    if (!tag.hasSrc && !text.empty()) scripts.push_back(withLineFeeds(text));
    at = close;
  }
  return scripts;
}

}  // namespace vevuru::asset_packer
