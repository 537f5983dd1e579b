#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vevuru::asset_packer {

// The text of every non-empty inline script element of an HTML page (script elements without
// a "src" attribute), in document order, with line endings as the HTML parser reads them (CRLF
// and a lone CR become LF).
std::vector<std::string> inlineScripts(std::string_view html);

}  // namespace vevuru::asset_packer
