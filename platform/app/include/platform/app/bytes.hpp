#pragma once

#include <string>

namespace vevuru::platform {

// Raw file and response bytes. A std::string owns them because the served HTML is also text.
using Bytes = std::string;

}  // namespace vevuru::platform
