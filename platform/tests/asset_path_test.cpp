#include <gtest/gtest.h>

#include "platform/app/asset_path.hpp"

namespace vevuru::platform {
namespace {

// The query and fragment end at the first "?" or "#". A bare origin, another host or another
// scheme gives "index.html". The key gets a leading slash, drops empty and "." parts and reads
// backslashes as slashes, but keeps "..". Invalid UTF-8 becomes U+FFFD, and a "%" not followed by
// two hex digits stays as written.
TEST(AssetPath, NormalisesTheRequestedPathAndItsKey) {
  const struct {
    std::string_view address;
    std::string_view path;
    std::string_view key;
  } cases[] = {
      {"vevuru://localhost", "index.html", "/index.html"},
      {"vevuru://localhost/", "index.html", "/index.html"},
      {"vevuru://localhost/assets/", "assets", "/assets"},
      {"vevuru://localhost/a//./b", "a//./b", "/a/b"},
      {"vevuru://localhost/a\\b/../c", "a\\b/../c", "/a/b/../c"},
      {"vevuru://localhost/x.js?v=1#top", "x.js", "/x.js"},
      {"vevuru://localhost/x#frag?not-a-query", "x", "/x"},
      {"vevuru://localhost/%2Fetc%2Fpasswd", "/etc/passwd", "/etc/passwd"},
      {"vevuru://localhost/caf%C3%A9", "caf\xC3\xA9", "/caf\xC3\xA9"},
      {"vevuru://localhost/%C3", "\xEF\xBF\xBD", "/\xEF\xBF\xBD"},
      {"vevuru://localhost/%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "/\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      // A character cut short is one U+FFFD, whatever follows it.
      {"vevuru://localhost/%E2%82", "\xEF\xBF\xBD", "/\xEF\xBF\xBD"},
      {"vevuru://localhost/%F0%9F%98x", "\xEF\xBF\xBDx", "/\xEF\xBF\xBDx"},
      {"vevuru://localhost/%E2%82%E2%82%AC", "\xEF\xBF\xBD\xE2\x82\xAC",
       "/\xEF\xBF\xBD\xE2\x82\xAC"},
      {"vevuru://localhost/100%", "100%", "/100%"},
      {"vevuru://localhost/%zz", "%zz", "/%zz"},
      {"vevuru://localhostile/x", "index.html", "/index.html"},
      {"http://localhost/x", "index.html", "/index.html"},
  };
  // SCOPED_TRACE labels every failure with the address of its case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const std::string path = requestPath(c.address);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(assetKey(path), c.key);
  }
}

}  // namespace
}  // namespace vevuru::platform
