#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vevuru::platform::updater {

// The parts of an absolute URL that the component looks at.
struct Url {
  std::string scheme;  // lower case
  std::string host;

  // Nothing when the text is no absolute "scheme://host…" URL.
  static std::optional<Url> parse(std::string_view text);
};

}  // namespace vevuru::platform::updater
