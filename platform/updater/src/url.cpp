#include "platform/updater/url.hpp"

#include <cctype>

namespace vevuru::platform::updater {

std::optional<Url> Url::parse(std::string_view text) {
  const auto colon = text.find("://");
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  Url url;
  for (std::size_t i = 0; i < colon; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Only letters may start the scheme; after the first character, digits, '+', '-' and '.' are
    // also allowed.
    const bool allowed =
        std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!allowed) return std::nullopt;
    url.scheme += static_cast<char>(std::tolower(c));
  }
  const auto rest = text.substr(colon + 3);
  // The host runs up to the first '/', '?' or '#', or to the end when none follows.
  url.host = std::string(rest.substr(0, rest.find_first_of("/?#")));
  if (url.host.empty() || url.host.find_first_of(" \t\r\n") != std::string::npos)
    return std::nullopt;
  return url;
}

}  // namespace vevuru::platform::updater
