/*
 * Expands a capability into an allowlist of commands. Each permission reference is resolved
 * through the catalogue, following a component's default set recursively. Each allowed or denied
 * command is filed under "plugin:<component>|<command>" with one shared local-origin grant
 * carrying the capability's window patterns. Commands the capability names directly are allowed
 * under their own names, and unknown components or permissions throw std::invalid_argument.
 */
#include "platform/app/permissions.hpp"

#include <stdexcept>

namespace vevuru::platform {

namespace {

constexpr std::string_view kCorePrefix = "core:";
constexpr std::string_view kCommandPrefix = "plugin:";

struct Expansion {
  const PermissionCatalogue& catalogue;
  const CommandGrant& grant;
  CommandAllowlist allowlist;

  void add(CommandGrants& grants, std::string_view key, const std::vector<std::string>& commands) {
    for (const auto& command : commands) {
      // Key "core:event" with command "listen" gives "plugin:event|listen", because componentName
      // drops "core:" once.
      grants[std::string(kCommandPrefix) + componentName(key) + "|" + command].push_back(grant);
    }
  }

  // A reference is "<component key>:<identifier>"; the key may itself hold a ":".
  void expand(std::string_view reference) {
    // Splitting at the last ":" gives "core:event:default" the key "core:event" and the identifier
    // "default".
    const auto colon = reference.rfind(':');
    if (colon == std::string_view::npos)
      throw std::invalid_argument("no component in the permission \"" + std::string(reference) +
                                  "\"");
    const std::string_view key = reference.substr(0, colon);
    const std::string_view identifier = reference.substr(colon + 1);
    const auto manifest = catalogue.find(std::string(key));
    if (manifest == catalogue.end())
      throw std::invalid_argument("no component \"" + std::string(key) + "\"");
    if (identifier == manifest->second.defaultSet.identifier) {
      for (const auto& member : manifest->second.defaultSet.members) {
        // A bare member of "core:event"'s default set, such as "allow-listen", is read as
        // "core:event:allow-listen", while members containing ":" are expanded as written.
        expand(member.find(':') == std::string::npos ? std::string(key) + ":" + member : member);
      }
      return;
    }
    const auto entry = manifest->second.permissions.find(std::string(identifier));
    if (entry == manifest->second.permissions.end())
      throw std::invalid_argument("no permission \"" + std::string(reference) + "\"");
    add(allowlist.allowed, key, entry->second.allowedCommands);
    add(allowlist.denied, key, entry->second.deniedCommands);
  }
};

}  // namespace

CommandGrant CommandGrant::local(const std::vector<std::string_view>& windowPatterns) {
  CommandGrant grant{LocalOrigin{}, {}, {}};
  for (const auto pattern : windowPatterns) grant.windows.emplace_back(pattern);
  return grant;
}

std::string componentName(std::string_view componentKey) {
  if (componentKey.starts_with(kCorePrefix)) componentKey.remove_prefix(kCorePrefix.size());
  return std::string(componentKey);
}

CommandAllowlist expandCapability(const Capability& capability,
                                  const PermissionCatalogue& catalogue) {
  const CommandGrant grant =
      CommandGrant::local({capability.windows.begin(), capability.windows.end()});
  Expansion expansion{catalogue, grant, {}};
  for (const auto& reference : capability.permissions) expansion.expand(reference);
  for (const auto& command : capability.commands)
    expansion.allowlist.allowed[command].push_back(grant);
  return std::move(expansion.allowlist);
}

}  // namespace vevuru::platform
