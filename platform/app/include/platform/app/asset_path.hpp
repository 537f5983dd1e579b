#pragma once

#include <string>
#include <string_view>

namespace vevuru::platform {

// The path that a request address names on the private origin: without query and fragment,
// without one trailing "/", percent-decoded (invalid UTF-8 becomes U+FFFD), "index.html" when
// empty, and without its leading "/". An address on another origin names the empty path.
std::string requestPath(std::string_view address);

// The asset key of a path: "/" + its parts, split at "/" and "\", without empty and "." parts.
// ".." parts stay as they are, so they match no key instead of leaving the page.
std::string assetKey(std::string_view path);

// Percent-decodes text and replaces byte sequences that are not valid UTF-8 by U+FFFD.
std::string percentDecode(std::string_view text);

// Replaces byte sequences that are not valid UTF-8 by U+FFFD.
std::string toValidUtf8(std::string_view bytes);

}  // namespace vevuru::platform
