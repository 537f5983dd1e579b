#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vevuru::platform {

// One call as the bridge sees it before any component does.
struct CallSite {
  std::string_view command;      // the full name as sent, e.g. "plugin:process|restart"
  std::string_view pageAddress;  // the calling page's current address
  std::string_view windowLabel;
};

// The one place where the bridge admits or refuses a call: nothing when the call may go on to
// its component, otherwise the text the page's call fails with.
std::optional<std::string> admissionRefusal(const CallSite& call);

}  // namespace vevuru::platform
