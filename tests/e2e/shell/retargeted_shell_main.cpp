// A shell as built, page and configuration, with the one outside origin that its page was built
// to reach (VEVURU_E2E_BUILT_ORIGIN, a build setting of this program) replaced by the origin of a
// server that the test started on a free port of 127.0.0.1, given at start in VEVURU_E2E_ORIGIN:
// in the page's scripts and in the content security policy. No build can know a port chosen when
// the test runs, and the origin the product is built with may be a user's running service; so a
// start without VEVURU_E2E_ORIGIN, or with a page that does not hold the built origin, ends with
// 101 instead of reaching it.

#include <cstdlib>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "chess_vevuru_lib/run.hpp"
#include "config/shell_configuration.hpp"
#include "platform/app/embedded_asset_table.hpp"

namespace {

namespace platform = vevuru::platform;

constexpr std::string_view kBuiltOrigin = VEVURU_E2E_BUILT_ORIGIN;

// Replaces every occurrence of the built origin; returns how many there were.
int retarget(std::string& text, std::string_view origin) {
  int replaced = 0;
  for (auto at = text.find(kBuiltOrigin); at != std::string::npos;
       at = text.find(kBuiltOrigin, at + origin.size())) {
    text.replace(at, kBuiltOrigin.size(), origin);
    ++replaced;
  }
  return replaced;
}

bool isScript(std::string_view key) { return key.ends_with(".js"); }

// The page's files with the origin replaced in its scripts; every other file and the hashes of
// inline scripts as built.
class RetargetedAssets final : public platform::AssetTable {
 public:
  RetargetedAssets(std::unique_ptr<const platform::AssetTable> page, std::string origin)
      : page_(std::move(page)), origin_(std::move(origin)) {}

  std::optional<platform::Bytes> get(std::string_view key) const override {
    auto bytes = page_->get(key);
    if (bytes && isScript(key)) retarget(*bytes, origin_);
    return bytes;
  }
  std::vector<platform::CspHash> pageHashes(std::string_view pageKey) const override {
    return page_->pageHashes(pageKey);
  }

 private:
  std::unique_ptr<const platform::AssetTable> page_;
  std::string origin_;
};

std::string testOrigin() {
  static const std::regex kLoopbackOrigin(R"(http://127\.0\.0\.1:[1-9][0-9]{0,4})");
  const char* origin = std::getenv("VEVURU_E2E_ORIGIN");
  if (origin == nullptr || !std::regex_match(origin, kLoopbackOrigin)) {
    throw std::runtime_error(
        "VEVURU_E2E_ORIGIN must name the test's server, http://127.0.0.1:PORT");
  }
  return origin;
}

platform::ApplicationContext retargetedContext() {
  const auto& page = platform::embeddedAssets();
  const std::string origin = testOrigin();
  const platform::EmbeddedAssetTable built(page);
  int found = 0;
  for (const auto& entry : page.entries) {
    if (!isScript(entry.key)) continue;
    if (auto script = built.get(entry.key)) found += retarget(*script, origin);
  }
  if (found == 0) {
    throw std::runtime_error("the page's scripts do not hold " + std::string(kBuiltOrigin) +
                             ", the origin to replace");
  }
  auto context = vevuru::config::buildApplicationContext(page);
  if (auto& policy = context.config.security.csp) retarget(*policy, origin);
  context.assets = std::make_unique<RetargetedAssets>(std::move(context.assets), origin);
  return context;
}

}  // namespace

int main() { vevuru::chess_vevuru_lib::runBuildingContext(&retargetedContext); }
