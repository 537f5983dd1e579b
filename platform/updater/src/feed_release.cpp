/*
 * Reads the update feed's JSON into a FeedRelease and picks one platform's installer entry from
 * it. A document either has a "platforms" object, whose entries are kept only when they carry both
 * url and signature, or a top-level url and signature stored under the empty key. entryFor uses
 * hasPlatforms to tell these two forms apart. Each error is a std::invalid_argument whose text
 * names the field at fault.
 */
#include "platform/updater/feed_release.hpp"

#include <stdexcept>

namespace vevuru::platform::updater {

namespace {

[[noreturn]] void invalid(const std::string& message) { throw std::invalid_argument(message); }

// A missing key and a JSON null both count as absent; any other non-string throws.
std::optional<std::string> optionalText(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::nullopt;
  if (!it->is_string())
    invalid("invalid type: " + std::string(it->type_name()) + ", expected a string for `" + key +
            "`");
  return it->get<std::string>();
}

platform::SemanticVersion readVersion(const nlohmann::json& document) {
  auto text = optionalText(document, "version");
  // "name" serves only when "version" is missing or null.
  if (!text) text = optionalText(document, "name");
  if (!text) invalid("missing field `version`");
  // Leading 'v's are dropped, so "v1.2.3" and "vv1.2.3" both parse as 1.2.3; text made only of
  // 'v's becomes the empty string.
  const auto start = text->find_first_not_of('v');
  try {
    return platform::SemanticVersion::parse(start == std::string::npos ? "" : text->substr(start));
  } catch (const std::invalid_argument& failure) {
    invalid(std::string("invalid value for `version`: ") + failure.what());
  }
}

}  // namespace

std::vector<std::string> platformKeys(const std::string& target,
                                      const std::optional<std::string>& installerKind) {
  // Target "t" with kind "k" gives {"t-k", "t"}, so the kind-specific entry is tried first.
  if (!installerKind) return {target};
  return {target + "-" + *installerKind, target};
}

FeedRelease FeedRelease::read(const nlohmann::json& document) {
  if (!document.is_object())
    invalid("invalid type: " + std::string(document.type_name()) + ", expected a feed object");
  FeedRelease release;
  release.version = readVersion(document);
  release.notes = optionalText(document, "notes");
  if (const auto date = optionalText(document, "pub_date")) {
    try {
      release.pubDate = DateTime::parse(*date);
    } catch (const std::invalid_argument& failure) {
      invalid(std::string("invalid value for `pub_date`: ") + failure.what());
    }
  }

  const auto platforms = document.find("platforms");
  if (platforms != document.end() && !platforms->is_null()) {
    if (!platforms->is_object()) invalid("invalid type: expected an object for `platforms`");
    release.hasPlatforms = true;
    for (const auto& [key, entry] : platforms->items()) {
      if (!entry.is_object())
        invalid("invalid type: expected an object for platform `" + key + "`");
      const auto url = optionalText(entry, "url");
      const auto signature = optionalText(entry, "signature");
      // An entry lacking either field is skipped without error, and entryFor then moves on to the
      // next key.
      if (url && signature) release.platforms.emplace(key, FeedPlatformEntry{*url, *signature});
    }
  } else {
    const auto url = optionalText(document, "url");
    if (!url) invalid("the `url` field was not set on the updater response");
    const auto signature = optionalText(document, "signature");
    if (!signature) invalid("the `signature` field was not set on the updater response");
    release.platforms.emplace("", FeedPlatformEntry{*url, *signature});
  }
  release.rawJson = document;
  return release;
}

const FeedPlatformEntry& FeedRelease::entryFor(const std::vector<std::string>& keys) const {
  // Without "platforms", read stored exactly one entry under "", so this lookup finds it.
  if (!hasPlatforms) return platforms.at("");
  for (const auto& key : keys) {
    if (const auto it = platforms.find(key); it != platforms.end()) return it->second;
  }
  std::string list;
  // Keys {"a", "b"} give "a" and "b" quoted and separated by a comma inside the message.
  for (const auto& key : keys) list += (list.empty() ? "" : ", ") + ("\"" + key + "\"");
  invalid("None of the fallback platforms `[" + list +
          "]` were found in the response `platforms` object");
}

}  // namespace vevuru::platform::updater
