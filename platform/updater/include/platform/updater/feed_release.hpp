#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/semantic_version.hpp"
#include "platform/updater/date_time.hpp"

namespace vevuru::platform::updater {

// Where one platform's installer is and what it is signed with.
struct FeedPlatformEntry {
  std::string url;
  std::string signature;  // base64 of the text of a minisign signature file
};

// The update feed document as read.
struct FeedRelease {
  platform::SemanticVersion version;
  std::optional<std::string> notes;
  std::optional<DateTime> pubDate;
  std::map<std::string, FeedPlatformEntry> platforms;  // "url"/"signature" alone: one entry, key ""
  bool hasPlatforms = false;
  nlohmann::json rawJson;

  // Throws std::invalid_argument with the reader's message when the document is no feed.
  static FeedRelease read(const nlohmann::json& document);

  // The entry of the first key that has both a URL and a signature. Without "platforms" the
  // top-level pair serves every platform. Throws std::invalid_argument when none is there.
  const FeedPlatformEntry& entryFor(const std::vector<std::string>& keys) const;
};

// The platform keys in lookup order: "<target>-<installer kind>" (with a kind), then "<target>".
std::vector<std::string> platformKeys(const std::string& target,
                                      const std::optional<std::string>& installerKind);

}  // namespace vevuru::platform::updater
