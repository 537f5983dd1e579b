#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/app/glob_pattern.hpp"

namespace vevuru::platform {

// One permission of a component: the commands it allows and the ones it denies (names without
// the "plugin:<component>|" part).
struct PermissionEntry {
  std::string identifier;
  std::vector<std::string> allowedCommands;
  std::vector<std::string> deniedCommands;
  bool operator==(const PermissionEntry&) const = default;
};

// A named list of permissions: identifiers of the same component, or full references
// ("<component key>:<identifier>") to other components' permissions and sets.
struct PermissionSet {
  std::string identifier;
  std::vector<std::string> members;
  bool operator==(const PermissionSet&) const = default;
};

struct ComponentManifest {
  PermissionSet defaultSet;
  std::map<std::string, PermissionEntry> permissions;  // by identifier
  bool operator==(const ComponentManifest&) const = default;
};

// Every component's permissions, by component key ("core:window", "updater", ...).
using PermissionCatalogue = std::map<std::string, ComponentManifest>;

// Where a granted call may come from: the shell's own origin, or remote addresses that match.
struct LocalOrigin {
  bool operator==(const LocalOrigin&) const = default;
};
struct RemoteOrigin {
  GlobPattern url;
  bool operator==(const RemoteOrigin&) const = default;
};

// One capability's grant of one command. Patterns are compiled when the grant is made, so a
// pattern that does not compile fails the building of the allowlist, never a call.
struct CommandGrant {
  std::variant<LocalOrigin, RemoteOrigin> origin;
  std::vector<GlobPattern> windows;
  std::vector<GlobPattern> webViews;
  bool operator==(const CommandGrant&) const = default;

  // A grant to the shell's own origin for the windows of the given labels or patterns.
  static CommandGrant local(const std::vector<std::string_view>& windowPatterns);
};

using CommandGrants = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

// What the bridge consults on every call: full command names ("plugin:window|title") to the
// grants that admit or deny them.
struct CommandAllowlist {
  CommandGrants allowed;
  CommandGrants denied;
  // Whether commands without the "plugin:" prefix, the application's own, need a grant too.
  bool applicationCommandCheck = false;
  bool operator==(const CommandAllowlist&) const = default;
};

// What the page may call, granted to the windows named, on the shell's own origin: permission
// references into the catalogue ("core:default", "process:allow-restart"), and full command
// names of the application's own components, which have no manifest in the catalogue.
struct Capability {
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
  std::vector<std::string> commands;
};

// The component part of a command name: the catalogue key without a leading "core:".
std::string componentName(std::string_view componentKey);

// The allowlist that a capability resolves to: each permission reference stands for its set's
// members (recursively) or for itself, and every command that one of them allows or denies gets
// one grant of the capability. Throws std::invalid_argument for a reference to nothing.
CommandAllowlist expandCapability(const Capability& capability,
                                  const PermissionCatalogue& catalogue);

}  // namespace vevuru::platform
