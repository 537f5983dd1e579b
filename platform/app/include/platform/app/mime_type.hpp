#pragma once

#include <optional>
#include <string_view>

namespace vevuru::platform {

// The type that a body's leading bytes announce (file signatures, and the HTML patterns of the
// WHATWG MIME Sniffing standard), or nothing when no signature matches.
std::optional<std::string_view> sniffMimeType(std::string_view body);

// The type for a path's extension (the text after its last "."; "text/html" when unknown).
std::string_view mimeTypeForExtension(std::string_view path);

// The type a response is served with: sniffed from the body unless the requested path ends with
// ".svg" (an SVG image is text and would sniff as something else), otherwise by extension.
std::string_view mimeTypeOf(std::string_view body, std::string_view requestedPath);

}  // namespace vevuru::platform
