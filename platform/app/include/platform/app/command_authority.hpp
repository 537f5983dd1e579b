#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app/permissions.hpp"

namespace vevuru::platform {

// One call as the bridge sees it before any component does.
struct CallSite {
  std::string_view command;      // the full name as sent, e.g. "plugin:process|restart"
  std::string_view pageAddress;  // the calling page's current address
  std::string_view windowLabel;
  std::string_view webViewLabel;
};

// The one place where the bridge admits or refuses a call. It owns the catalogue and the
// allowlist, which never change once it is built. Thread-safe.
class CommandAuthority {
 public:
  CommandAuthority(PermissionCatalogue catalogue, CommandAllowlist allowlist);

  const PermissionCatalogue& catalogue() const { return catalogue_; }
  const CommandAllowlist& allowlist() const { return allowlist_; }

  // Nothing when the call may go on to its component, otherwise the text it fails with.
  std::optional<std::string> refusal(const CallSite& call) const;

 private:
  bool granted(const CallSite& call, bool local) const;

  PermissionCatalogue catalogue_;
  CommandAllowlist allowlist_;
  // Held for the lookup only, never while a component runs.
  mutable std::mutex mutex_;
};

}  // namespace vevuru::platform
