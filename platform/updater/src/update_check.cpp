/*
 * Reads a command's request and check options from JSON and asks the configured update feeds
 * whether a newer release exists. checkForUpdate tries each endpoint in order, with placeholders
 * in its URL filled from the environment, and stops at the first response that parses as a
 * release. Transport errors and unusable feeds move on to the next endpoint, while a 204 answer or
 * a non-JSON body ends the check at once. It then picks the platform entry for the target and
 * installer kind and compares versions to decide whether an Update is returned.
 */
#include "platform/updater/update_check.hpp"

#include <cstdio>
#include <vector>

#include "platform/updater/feed_release.hpp"
#include "platform/updater/version_order.hpp"

namespace vevuru::platform::updater {

namespace {

// A feed is a small document; a larger answer is no feed of ours.
constexpr std::size_t kMaxFeedBytes = 1 << 20;

void replaceAll(std::string& text, std::string_view from, const std::string& to) {
  // The search resumes after the inserted text, so a value that itself contains the pattern is not
  // replaced again and the loop ends.
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string endpointUrl(std::string url, const UpdaterEnvironment& environment,
                        const std::string& target) {
  // The target is split at its first dash: "linux-x86_64" gives target "linux" and arch "x86_64".
  // With no dash, arch is empty and target is the whole text.
  const auto dash = target.find('-');
  const std::pair<std::string_view, std::string> values[] = {
      {"current_version", environment.currentVersion.toString()},
      {"target", target.substr(0, dash)},
      {"arch", dash == std::string::npos ? "" : target.substr(dash + 1)},
      {"bundle_type", environment.installerKind.value_or("")},
  };
  for (const auto& [name, value] : values) {
    replaceAll(url, "{{" + std::string(name) + "}}", value);
    // The percent-encoded form covers URLs whose braces were encoded, such as %7B%7Barch%7D%7D.
    replaceAll(url, "%7B%7B" + std::string(name) + "%7D%7D", value);
  }
  return url;
}

[[noreturn]] void badArgument(const std::string& what) {
  throw std::invalid_argument("invalid args for the updater: " + what);
}

}  // namespace

RequestOptions RequestOptions::read(const nlohmann::json& args) {
  RequestOptions options;
  if (!args.is_object()) badArgument("expected an object");
  // A null member counts as absent, here and in the other options.
  if (const auto it = args.find("headers"); it != args.end() && !it->is_null()) {
    if (!it->is_object()) badArgument("`headers` must be an object of texts");
    for (const auto& [name, value] : it->items()) {
      // Refusing CR and LF, and a colon in names, keeps each entry to one header line.
      if (!value.is_string() || name.find_first_of("\r\n:") != std::string::npos ||
          value.get_ref<const std::string&>().find_first_of("\r\n") != std::string::npos) {
        badArgument("invalid header `" + name + "`");
      }
      options.headers.emplace(name, value.get<std::string>());
    }
  }
  if (const auto it = args.find("timeout"); it != args.end() && !it->is_null()) {
    // Only non-negative integers are accepted; 1500 means 1.5 seconds.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0)
      badArgument("`timeout` must be a number of milliseconds");
    options.timeout = std::chrono::milliseconds(it->get<std::int64_t>());
  }
  if (const auto it = args.find("proxy"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) badArgument("`proxy` must be a URL");
    options.proxy = it->get<std::string>();
  }
  return options;
}

CheckOptions CheckOptions::read(const nlohmann::json& args) {
  CheckOptions options;
  options.request = RequestOptions::read(args);
  if (const auto it = args.find("target"); it != args.end() && !it->is_null()) {
    if (!it->is_string()) badArgument("`target` must be a text");
    options.target = it->get<std::string>();
  }
  if (const auto it = args.find("allowDowngrades"); it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) badArgument("`allowDowngrades` must be true or false");
    options.allowDowngrades = it->get<bool>();
  }
  return options;
}

nlohmann::json Update::metadata(std::uint32_t rid) const {
  // date and body become JSON null when the feed gave none; rid lets the page refer back to the
  // stored update.
  return {
      {"rid", rid},
      {"currentVersion", currentVersion.toString()},
      {"version", version.toString()},
      {"date", date ? nlohmann::json(date->toRfc3339()) : nlohmann::json()},
      {"body", body ? nlohmann::json(*body) : nlohmann::json()},
      {"rawJson", rawJson},
  };
}

std::optional<Update> checkForUpdate(const HttpsClient& client, const UpdateSettings& settings,
                                     const UpdaterEnvironment& environment,
                                     const CheckOptions& options) {
  if (settings.endpoints.empty()) throw CheckError("Updater does not have any endpoints set.");
  // An explicit target from the command replaces the build's target, both in the URL and in the
  // platform keys.
  const std::string target = options.target.value_or(environment.target);

  std::optional<std::string> remembered;
  std::optional<FeedRelease> release;
  for (const auto& endpoint : settings.endpoints) {
    std::string body;
    ResponseHead head;
    try {
      head = client.get({endpointUrl(endpoint, environment, target), options.request.headers,
                         options.request.timeout, options.request.proxy},
                        "application/json",
                        [&](const ResponseHead&, std::span<const std::uint8_t> piece) {
                          // Checked before appending, so the body never exceeds 1 MiB (1048576
                          // bytes). The thrown HttpsError is caught below like a transport
                          // failure, and the next endpoint is tried.
                          if (body.size() + piece.size() > kMaxFeedBytes)
                            throw HttpsError("the update feed is larger than 1 MiB");
                          body.append(reinterpret_cast<const char*>(piece.data()), piece.size());
                        });
    } catch (const HttpsError& failure) {
      // Only the latest failure text is kept; it becomes the error when no endpoint yields a
      // release.
      remembered = failure.what();
      continue;
    }
    // 204 means no update, and the check ends without asking the remaining endpoints.
    if (head.status == 204) return std::nullopt;
    if (!head.succeeded()) {
      std::fprintf(stderr, "vevuru updater: the update feed answered with status %ld\n",
                   head.status);
      // A failing status is only logged; it does not replace the remembered failure text.
      continue;
    }
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded()) {
      // Unlike the other failures, a body that is not JSON stops the check instead of trying the
      // next endpoint.
      throw CheckError("error decoding response body: the update feed is not JSON");
    }
    try {
      release = FeedRelease::read(document);
      break;
    } catch (const std::invalid_argument& failure) {
      std::fprintf(stderr, "vevuru updater: the update feed is unusable: %s\n", failure.what());
      remembered = failure.what();
    }
  }
  if (!release)
    throw CheckError(remembered.value_or("Could not fetch a valid release JSON from the remote"));

  // The keys come from the full target and the installer kind; when entryFor finds no match, its
  // failure becomes a CheckError.
  std::vector<std::string> keys = platformKeys(target, environment.installerKind);
  const FeedPlatformEntry* entry = nullptr;
  try {
    entry = &release->entryFor(keys);
  } catch (const std::invalid_argument& failure) {
    throw CheckError(failure.what());
  }
  const auto order = compareVersions(release->version, environment.currentVersion);
  // With downgrades allowed, any different version is an update; otherwise only a release that
  // compareVersions ranks above the current version is.
  if (options.allowDowngrades ? order == 0 : order <= 0) return std::nullopt;
  return Update{
      .currentVersion = environment.currentVersion,
      .version = release->version,
      .date = release->pubDate,
      .body = release->notes,
      .downloadUrl = entry->url,
      .signature = entry->signature,
      .rawJson = release->rawJson,
  };
}

}  // namespace vevuru::platform::updater
