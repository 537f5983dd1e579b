#include "platform/app/CommandAdmission.hpp"

#include "platform/app/ChannelComponent.hpp"
#include "platform/app/PrivateOrigin.hpp"

namespace vevuru::platform {

std::optional<std::string> admissionRefusal(const CallSite& call) {
  // The bridge's own channel-data fetch carries nothing but replies the page is owed.
  if (call.command == ChannelComponent::kFetchCommand) return std::nullopt;
  // Only the shell's own page may reach native code.
  if (!isOnPrivateOrigin(call.pageAddress))
    return "Command " + std::string(call.command) + " not allowed by ACL";
  return std::nullopt;
}

}  // namespace vevuru::platform
