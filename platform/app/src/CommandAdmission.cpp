#include "platform/app/CommandAdmission.hpp"

#include "platform/app/PrivateOrigin.hpp"

namespace vevuru::platform {

std::optional<std::string> admissionRefusal(const CallSite& call) {
  // Only the shell's own page may reach native code. The bridge's channel-data fetch is no
  // exception: what it hands over is owed to the shell's page, not to a page of another origin
  // that the web view may have been led to.
  if (!isOnPrivateOrigin(call.pageAddress))
    return "Command " + std::string(call.command) + " not allowed by ACL";
  return std::nullopt;
}

}  // namespace vevuru::platform
