/*
 * Decides whether a page may run a command. The channel fetch is allowed only for the private
 * origin. Other commands are checked against the allowlist when they are component commands, when
 * the page is not on the private origin, or when application-command checking is on. A command is
 * granted when no deny entry for it admits the call and some allow entry does, by matching the
 * origin and either the web view label or the window label.
 */
#include "platform/app/command_authority.hpp"

#include <algorithm>
#include <type_traits>
#include <variant>

#include "platform/app/channel_component.hpp"
#include "platform/app/private_origin.hpp"

namespace vevuru::platform {

namespace {

constexpr std::string_view kCommandPrefix = "plugin:";

bool anyMatches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const GlobPattern& p) { return p.matches(label); });
}

bool isChannelFetch(std::string_view command) {
  return command == std::string(kCommandPrefix) + std::string(ChannelComponent::kName) + "|" +
                        std::string(ChannelComponent::kFetch);
}

}  // namespace

CommandAuthority::CommandAuthority(PermissionCatalogue catalogue, CommandAllowlist allowlist)
    : catalogue_(std::move(catalogue)), allowlist_(std::move(allowlist)) {}

std::optional<std::string> CommandAuthority::refusal(const CallSite& call) const {
  const bool local = isOnPrivateOrigin(call.pageAddress);
  const auto notAllowed = "Command " + std::string(call.command) + " not allowed by ACL";
  // The bridge's own channel-data fetch needs no grant, but what it hands over is owed to the
  // shell's page alone, never to a page of another origin.
  if (isChannelFetch(call.command)) return local ? std::nullopt : std::optional(notAllowed);
  // Example: an unprefixed command from the shell's page passes unchecked unless
  // applicationCommandCheck is set, while the same command from another origin must be granted.
  const bool tested =
      call.command.starts_with(kCommandPrefix) || !local || allowlist_.applicationCommandCheck;
  if (tested && !granted(call, local)) return notAllowed;
  return std::nullopt;
}

bool CommandAuthority::granted(const CallSite& call, bool local) const {
  const auto admits = [&](const CommandGrant& grant) {
    const bool origin = std::visit(
        [&](const auto& kind) {
          if constexpr (std::is_same_v<std::decay_t<decltype(kind)>, LocalOrigin>) {
            return local;
          } else {
            // A remote grant never admits the private origin, and a local grant never admits a
            // remote page.
            return !local && kind.url.matches(call.pageAddress);
          }
        },
        grant.origin);
    return origin && (anyMatches(grant.webViews, call.webViewLabel) ||
                      anyMatches(grant.windows, call.windowLabel));
  };
  const auto matching = [&](const CommandGrants& grants) {
    const auto entry = grants.find(call.command);
    return entry != grants.end() && std::any_of(entry->second.begin(), entry->second.end(), admits);
  };
  const std::lock_guard lock(mutex_);
  // A matching deny entry wins over any allow entry, and a command absent from both is refused.
  return !matching(allowlist_.denied) && matching(allowlist_.allowed);
}

}  // namespace vevuru::platform
