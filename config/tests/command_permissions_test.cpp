/*
 * Checks that the compiled-in catalogue, capability and allowlist agree, and that the authority
 * built from them admits exactly the granted commands. The catalogue tests pin each component's
 * command and default-set counts, the allow/deny naming rule and the stored order of the default
 * sets. The allowlist tests compare the allowlist with what expandCapability produces, and expect
 * errors for references that resolve to nothing and for bad window patterns. The authority test
 * sends every granted command, every other catalogue command and a set of malformed names to
 * refusal, from the shell's page, from other origins and from other windows.
 */
#include <gtest/gtest.h>

#include <set>

#include "config/command_permissions.hpp"
#include "platform/app/command_authority.hpp"

namespace vevuru::config {
namespace {

// Granted commands are admitted only from this origin. The cases below show that a longer host,
// another scheme or an empty page is refused.
constexpr std::string_view kPage = "vevuru://localhost/index.html";

TEST(PermissionCatalogue, HoldsEveryComponentWithAnAllowAndADenyEntryPerCommand) {
  const auto catalogue = permissionCatalogue();
  const struct {
    std::string_view key;
    std::size_t commands;
    std::size_t defaultMembers;
  } components[] = {
      {"core", 0, 9},           {"core:app", 15, 8},   {"core:event", 4, 4},
      {"core:image", 5, 5},     {"core:menu", 22, 22}, {"core:path", 8, 8},
      {"core:resources", 1, 1}, {"core:tray", 12, 12}, {"core:webview", 18, 4},
      {"core:window", 78, 28},  {"process", 2, 2},     {"updater", 4, 4},
  };
  // Asserted first, so that the paired walk below cannot run past the end of the catalogue.
  ASSERT_EQ(catalogue.size(), std::size(components));
  std::size_t entries = 0;
  auto manifest = catalogue.begin();
  for (const auto& c : components) {
    SCOPED_TRACE(c.key);
    // The catalogue is walked in its own iteration order alongside this array, so the array must
    // list the keys in that order ("core" before "core:app").
    ASSERT_EQ(manifest->first, c.key);  // the catalogue's key order
    const auto& permissions = manifest->second.permissions;
    // Two entries per command: core:window's 78 commands give 156.
    EXPECT_EQ(permissions.size(), 2 * c.commands);
    EXPECT_EQ(manifest->second.defaultSet.identifier, "default");
    EXPECT_EQ(manifest->second.defaultSet.members.size(), c.defaultMembers);
    for (const auto& [identifier, entry] : permissions) {
      EXPECT_EQ(entry.identifier, identifier);
      const bool allows = identifier.starts_with("allow-");
      const auto& commands = allows ? entry.allowedCommands : entry.deniedCommands;
      // Each entry names exactly one command on its own side and none on the other. Its identifier
      // is the prefix plus the dashed command, and the opposite entry must exist too.
      ASSERT_EQ(commands.size(), 1u) << identifier;
      EXPECT_TRUE((allows ? entry.deniedCommands : entry.allowedCommands).empty()) << identifier;
      std::string dashed = commands.front();
      std::replace(dashed.begin(), dashed.end(), '_', '-');
      EXPECT_EQ(identifier, (allows ? "allow-" : "deny-") + dashed);
      EXPECT_TRUE(permissions.contains((allows ? "deny-" : "allow-") + dashed)) << identifier;
    }
    entries += permissions.size();
    ++manifest;
  }
  // 169 commands times two.
  EXPECT_EQ(entries, 338u);
}

TEST(PermissionCatalogue, KeepsTheDefaultSetsInTheirStoredOrder) {
  const auto catalogue = permissionCatalogue();
  const auto members = [&](const char* key) { return catalogue.at(key).defaultSet.members; };
  EXPECT_EQ(members("core"),
            (std::vector<std::string>{
                "core:path:default", "core:event:default", "core:window:default",
                "core:webview:default", "core:app:default", "core:image:default",
                "core:resources:default", "core:menu:default", "core:tray:default"}));
  EXPECT_EQ(
      members("core:app"),
      (std::vector<std::string>{"allow-version", "allow-name", "allow-ui-platform-version",
                                "allow-identifier", "allow-bundle-type", "allow-register-listener",
                                "allow-remove-listener", "allow-supports-multiple-windows"}));
  EXPECT_EQ(members("process"), (std::vector<std::string>{"allow-exit", "allow-restart"}));
  EXPECT_EQ(members("updater"),
            (std::vector<std::string>{"allow-check", "allow-download", "allow-install",
                                      "allow-download-and-install"}));
  // Every member names an entry of its own component.
  for (const auto& [key, manifest] : catalogue) {
    // The members of core are other components' default sets, not entries of its own, so core is
    // skipped.
    if (key == "core") continue;
    for (const auto& member : manifest.defaultSet.members)
      EXPECT_TRUE(manifest.permissions.contains(member)) << key << " " << member;
  }
}

TEST(CommandAllowlist, IsWhatTheCapabilityResolvesTo) {
  const auto allowlist = commandAllowlist();
  // The allowlist must equal the expansion, so a change to the capability or to the catalogue has
  // to be matched in commandAllowlist.
  EXPECT_EQ(expandCapability(applicationCapability(), permissionCatalogue()), allowlist);
  // 97 commands reached through catalogue entries, plus the one command named directly.
  EXPECT_EQ(allowlist.allowed.size(), 98u);
  EXPECT_TRUE(allowlist.denied.empty());
  EXPECT_FALSE(allowlist.applicationCommandCheck);
  for (const auto& [command, grants] : allowlist.allowed) {
    ASSERT_EQ(grants.size(), 1u) << command;
    // Every command has a single grant, equal to a local grant for the window pattern "main".
    EXPECT_EQ(grants.front(), platform::CommandGrant::local({"main"})) << command;
  }
}

TEST(CommandAllowlist, ExpandsAReferenceToNothingAsAnError) {
  const auto catalogue = permissionCatalogue();
  for (const auto* reference :
       {"core:nothing", "nowhere:default", "updater:allow-nothing", "default"}) {
    EXPECT_THROW(expandCapability({{"main"}, {reference}, {}}, catalogue), std::invalid_argument)
        << reference;
  }
}

TEST(CommandAllowlist, AWindowPatternThatDoesNotCompileFailsTheBuild) {
  // An unclosed bracket and a trailing backslash are invalid patterns. Both throw, whether the
  // grant is made directly or through expansion.
  EXPECT_THROW(platform::CommandGrant::local({"[main"}), std::invalid_argument);
  EXPECT_THROW(expandCapability({{"main\\"}, {"process:allow-restart"}, {}}, permissionCatalogue()),
               std::invalid_argument);
}

// Every call of the page, refused or not, as the bridge's authority answers it.
TEST(CommandAuthority, AdmitsExactlyTheGrantedCommandsFromMainOnTheShellsOrigin) {
  const platform::CommandAuthority authority(permissionCatalogue(), commandAllowlist());
  const auto refusal = [&](std::string_view command, std::string_view page = kPage,
                           std::string_view window = "main") {
    // The same label fills both window positions of the request.
    return authority.refusal({command, page, window, window});
  };
  const auto notAllowed = [](std::string_view command) {
    // The exact refusal text, which every refused command below must match.
    return std::optional("Command " + std::string(command) + " not allowed by ACL");
  };

  std::set<std::string> granted;
  for (const auto& [command, grants] : commandAllowlist().allowed) {
    granted.insert(command);
    EXPECT_EQ(refusal(command), std::nullopt) << command;
    // Changing the origin (another host, another scheme, a host that only begins with localhost,
    // or no page) or the window label, including "main2", turns a granted command into a refusal,
    // so labels are matched whole.
    EXPECT_EQ(refusal(command, "https://example.org/index.html"), notAllowed(command)) << command;
    EXPECT_EQ(refusal(command, "http://127.0.0.1:8080/"), notAllowed(command)) << command;
    EXPECT_EQ(refusal(command, "vevuru://localhost.example.org/"), notAllowed(command)) << command;
    EXPECT_EQ(refusal(command, ""), notAllowed(command)) << command;
    EXPECT_EQ(refusal(command, kPage, "settings"), notAllowed(command)) << command;
    EXPECT_EQ(refusal(command, kPage, "main2"), notAllowed(command)) << command;
  }
  // Path, query and fragment do not affect the origin match.
  for (const auto* page : {"vevuru://localhost", "vevuru://localhost/?x=1", "vevuru://localhost#a"})
    EXPECT_EQ(refusal("plugin:process|restart", page), std::nullopt) << page;

  std::size_t refusedCatalogueCommands = 0;
  for (const auto& [key, manifest] : permissionCatalogue()) {
    for (const auto& [identifier, entry] : manifest.permissions) {
      for (const auto& command : entry.allowedCommands) {
        // The bridge name joins "plugin:", the component name derived from the key, "|" and the
        // snake-case command.
        const auto name = "plugin:" + platform::componentName(key) + "|" + command;
        if (granted.contains(name)) continue;
        EXPECT_EQ(refusal(name), notAllowed(name)) << name;
        ++refusedCatalogueCommands;
      }
    }
  }
  // 169 − 97 = 72. The directly named command is not in the catalogue, so it is not counted here.
  EXPECT_EQ(refusedCatalogueCommands, 72u);  // 169 commands, 97 of them granted

  const struct {
    std::string_view command;
    std::optional<std::string> refusal;
  } names[] = {
      {"plugin:process|exit", notAllowed("plugin:process|exit")},
      {"plugin:window|set_title", notAllowed("plugin:window|set_title")},
      {"plugin:window|close", notAllowed("plugin:window|close")},
      {"plugin:window|Title", notAllowed("plugin:window|Title")},
      {"plugin:window|title ", notAllowed("plugin:window|title ")},
      {"plugin:updater", notAllowed("plugin:updater")},
      {"plugin:updater|", notAllowed("plugin:updater|")},
      {"plugin:nothing|at_all", notAllowed("plugin:nothing|at_all")},
      // Application commands are not tested on the shell's origin; the application has none, so
      // the bridge answers "Command <command> not found" for them.
      {"nope", std::nullopt},
      {"window|title", std::nullopt},
      {"Plugin:window|title", std::nullopt},
      {" plugin:window|title", std::nullopt},
      // The bridge's own channel-data fetch needs no grant.
      {"plugin:__channel__|fetch", std::nullopt},
  };
  // Case changes, trailing spaces, a missing or empty command part and unknown components all get
  // the same refusal. Only names that start exactly with "plugin:" are checked, and the channel
  // fetch passes.
  for (const auto& c : names) EXPECT_EQ(refusal(c.command), c.refusal) << '"' << c.command << '"';

  // From a page of another origin nothing goes through, not even the channel-data fetch.
  for (const auto* command : {"nope", "plugin:__channel__|fetch", "plugin:process|exit"})
    EXPECT_EQ(refusal(command, "https://example.org/"), notAllowed(command)) << command;
}

}  // namespace
}  // namespace vevuru::config
