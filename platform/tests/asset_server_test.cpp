// The private origin's request handler against a table packed at build time from
// fixture-page/ and the real opening book.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <brotli/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/app/asset_server.hpp"
#include "platform/app/embedded_asset_table.hpp"

namespace vevuru::platform {
namespace {

namespace fs = std::filesystem;

// Both paths come from macros set by the build: the folder the table was packed from, and the
// opening book placed beside it.
const fs::path kFixture = VEVURU_FIXTURE_PAGE;
const fs::path kBook = VEVURU_BOOK;

// The configured policy. The served header is compared with it directive by directive, so only
// script-src, and style-src when nonces appear, may differ.
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' https://*.example.org";

// Reads a whole file as bytes; a file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Gives a CSP hash source. The 32-byte SHA-256 digest base64-encodes to 44 characters, so with
// "'sha256-" and the closing quote the source is 8 + 44 + 1 = 53 characters, the length checked
// below. The 64-byte buffer also leaves room for the terminating NUL that EVP_EncodeBlock writes.
std::string hashSource(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  unsigned char base64[64];
  const int length = EVP_EncodeBlock(base64, digest, SHA256_DIGEST_LENGTH);
  return "'sha256-" + std::string(reinterpret_cast<char*>(base64), length) + "'";
}

// The sources of one directive of a policy text, or nothing when it is absent.
std::optional<std::vector<std::string>> sourcesOf(std::string_view policy, std::string_view name) {
  // Splits the text on ";" and each piece on spaces, then returns the words after the first word
  // of the first directive with that name. The loop runs while start is at most the size, so the
  // piece after the last ";" is read too. A piece of only spaces gives no words and is skipped.
  // For "a x; b y" and "b", the piece " b y" yields b and y, so the answer is {y}.
  std::size_t start = 0;
  while (start <= policy.size()) {
    const std::size_t end = std::min(policy.find(';', start), policy.size());
    std::string piece(policy.substr(start, end - start));
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < piece.size()) {
      const std::size_t from = piece.find_first_not_of(' ', at);
      if (from == std::string::npos) break;
      const std::size_t to = std::min(piece.find(' ', from), piece.size());
      words.push_back(piece.substr(from, to - from));
      at = to;
    }
    if (!words.empty() && words.front() == name) return std::vector(words.begin() + 1, words.end());
    start = end + 1;
  }
  return std::nullopt;
}

// table_ and security_ are declared before server_, so both are built before server_ is
// constructed from them.
class AssetServerTest : public ::testing::Test {
 protected:
  EmbeddedAssetTable table_{embeddedAssets()};
  SecuritySettings security_{.csp = std::string(kPolicy)};
  AssetServer server_{table_, security_};
};

// Each case gives the expected body and Content-Type, and whether a Content-Security-Policy header
// must be present; only HTML answers carry one. Every answer must be status 200 and allow the
// private origin.
TEST_F(AssetServerTest, AnswersEveryPathAsTheOriginDoes) {
  const std::string index = readFile(kFixture / "index.html");
  const std::string css = readFile(kFixture / "assets/index-Fixture.css");
  const std::string js = readFile(kFixture / "assets/index-Fixture.js");
  const struct {
    std::string address;
    std::string body;  // the file that answers
    std::string type;
    bool policy;
  } cases[] = {
      {"vevuru://localhost/", index, "text/html", true},
      {"vevuru://localhost/index.html", index, "text/html", true},
      {"vevuru://localhost", index, "text/html", true},
      {"vevuru://localhost/openings.db", readFile(kBook), "application/vnd.sqlite3", false},
      {"vevuru://localhost/favicon.png", readFile(VEVURU_FAVICON), "image/png", false},
      {"vevuru://localhost/assets/sql-wasm-Fixture.wasm",
       readFile(kFixture / "assets/sql-wasm-Fixture.wasm"), "application/wasm", false},
      {"vevuru://localhost/assets/index-Fixture.js", js, "text/javascript", false},
      {"vevuru://localhost/assets/index-Fixture.js?x=1#y", js, "text/javascript", false},
      {"vevuru://localhost/assets/index-Fixture.css", css, "text/css", false},
      {"vevuru://localhost/assets/logo.svg", readFile(kFixture / "assets/logo.svg"),
       "image/svg+xml", false},
      // Paths that name no file get the HTML entry, sniffed as HTML whatever they end in.
      {"vevuru://localhost/assets/", index, "text/html", true},
      {"vevuru://localhost/no-such-file.js", index, "text/html", true},
      {"vevuru://localhost/INDEX.HTML", index, "text/html", true},
      {"vevuru://localhost/assets/../index.html", index, "text/html", true},
      {"vevuru://localhost/%ff%fe", index, "text/html", true},
      {"https://example.org/assets/index-Fixture.js", index, "text/html", true},
      // Percent-decoding, empty and "." parts, and backslashes as separators.
      {"vevuru://localhost/%61ssets/index-Fixture.css", css, "text/css", false},
      {"vevuru://localhost/assets//./index-Fixture.css", css, "text/css", false},
      {"vevuru://localhost/assets\\index-Fixture.css", css, "text/css", false},
      // A page is found as <path>.html and as <path>/index.html.
      {"vevuru://localhost/about", readFile(kFixture / "about.html"), "text/html", true},
      {"vevuru://localhost/nested/", "", "text/html", true},  // nonces replaced: see below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const AssetResponse response = server_.serve(c.address);
    EXPECT_EQ(response.status, 200);
    // An empty expected body marks the nested page, whose nonces change on every serve, so that
    // page is recognised by its title alone.
    if (c.body.empty()) {
      EXPECT_NE(response.body.find("<title>Nested</title>"), std::string::npos);
    } else {
      EXPECT_TRUE(response.body == c.body);  // no dump of the whole book when it fails
    }
    EXPECT_EQ(response.header("Content-Type"), c.type);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "vevuru://localhost");
    EXPECT_EQ(!response.header("Content-Security-Policy").empty(), c.policy);
  }
}

// The book must come out at exactly its size on disk, neither cut short nor padded.
TEST_F(AssetServerTest, ServesTheBookWithItsExactSize) {
  const auto response = server_.serve("vevuru://localhost/openings.db");
  EXPECT_EQ(response.header("Content-Type"), "application/vnd.sqlite3");
  EXPECT_EQ(response.body.size(), fs::file_size(kBook));
}

// This page has no nonce markers, so script-src gains only the hash of the bundle, placed after
// the configured sources, and every other directive stays as configured.
TEST_F(AssetServerTest, CompletesThePolicyOfThePageWithTheBundleHashAlone) {
  const auto response = server_.serve("vevuru://localhost/index.html");
  const std::string policy(response.header("Content-Security-Policy"));

  const auto script = sourcesOf(policy, "script-src");
  ASSERT_TRUE(script);
  const std::vector<std::string> expected{
      "'self'", "'wasm-unsafe-eval'", hashSource(readFile(kFixture / "assets/index-Fixture.js"))};
  EXPECT_EQ(*script, expected);
  EXPECT_EQ(expected.back().size(), 53u);
  EXPECT_EQ(policy.find("'nonce-"), std::string::npos);
  for (const auto* unchanged : {"default-src", "style-src", "img-src", "font-src", "connect-src"}) {
    EXPECT_EQ(sourcesOf(policy, unchanged), sourcesOf(kPolicy, unchanged)) << unchanged;
  }
  // The headers go out in this order.
  ASSERT_EQ(response.headers.size(), 3u);
  EXPECT_EQ(response.headers[0].first, "Access-Control-Allow-Origin");
  EXPECT_EQ(response.headers[1].first, "Content-Type");
  EXPECT_EQ(response.headers[2].first, "Content-Security-Policy");
}

// about.html has an inline script, so its hash comes after the bundle's hash, which every page
// gets first.
TEST_F(AssetServerTest, AdmitsAPagesInlineScriptsAfterTheEveryPageHashes) {
  const auto policy =
      std::string(server_.serve("vevuru://localhost/about.html").header("Content-Security-Policy"));
  const std::vector<std::string> expected{
      "'self'", "'wasm-unsafe-eval'", hashSource(readFile(kFixture / "assets/index-Fixture.js")),
      hashSource("window.aboutPage = true;")};
  EXPECT_EQ(sourcesOf(policy, "script-src"), expected);
}

// The third argument supplies the nonce numbers. Starting at 41 and returning ++next, its calls
// give 42, 43 and 44. The two script markers take 42 and 43 and the style marker takes 44, and
// script-src lists the nonces before the bundle hash.
TEST_F(AssetServerTest, ReplacesEachNonceMarkerByAFreshNumberThatThePolicyAdmits) {
  std::uint64_t next = 41;
  const AssetServer server(table_, security_, [&] { return ++next; });
  const auto response = server.serve("vevuru://localhost/nested/");

  EXPECT_EQ(response.body.find("__VEVURU_"), std::string::npos);
  // Script markers are numbered first, in page order, then style markers.
  EXPECT_NE(response.body.find("<script nonce=\"42\""), std::string::npos);
  EXPECT_NE(response.body.find("<style nonce=\"44\""), std::string::npos);
  EXPECT_NE(response.body.find("<script nonce=\"43\""), std::string::npos);
  const std::string policy(response.header("Content-Security-Policy"));
  const std::vector<std::string> script{"'self'", "'wasm-unsafe-eval'", "'nonce-42'", "'nonce-43'",
                                        hashSource(readFile(kFixture / "assets/index-Fixture.js"))};
  EXPECT_EQ(sourcesOf(policy, "script-src"), script);
  const std::vector<std::string> style{"'self'", "'unsafe-inline'", "'nonce-44'"};
  EXPECT_EQ(sourcesOf(policy, "style-src"), style);
}

// The expected keys are every regular file under the fixture folder, written as "/" plus its
// relative path, and the two files packed from beside it. Only this list is sorted, so the table's
// entries must already be in key order.
TEST(PackedTable, HoldsEveryFileOfThePageFolderAsABrotliStreamWithA22BitWindow) {
  std::vector<std::string> files{"/favicon.png", "/openings.db"};  // put beside the folder
  for (const auto& entry : fs::recursive_directory_iterator(kFixture)) {
    if (entry.is_regular_file())
      files.push_back("/" + fs::relative(entry, kFixture).generic_string());
  }
  std::sort(files.begin(), files.end());

  std::vector<std::string> keys;
  for (const auto& entry : embeddedAssets().entries) {
    keys.emplace_back(entry.key);
    // A stream's first bits give its window: 1, then 5 in three bits, for 17 + 5 = 22 bits.
    ASSERT_FALSE(entry.packed.empty()) << entry.key;
    // The mask keeps the low four bits. 0x0B is binary 1011: bit 0 is the leading 1, and bits 1 to
    // 3 read 101.
    EXPECT_EQ(static_cast<unsigned char>(entry.packed.front()) & 0x0F, 0x0B) << entry.key;
  }
  EXPECT_EQ(keys, files);
}

// Compresses at quality 5 with a 22-bit window, the window the packed table is checked for. The
// output goes into a buffer of the largest possible compressed size, which is then trimmed to the
// size actually written.
std::string brotli(std::string_view bytes) {
  std::string out(BrotliEncoderMaxCompressedSize(bytes.size()), '\0');
  std::size_t size = out.size();
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, bytes.size(),
                        reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                        reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return out;
}

// Each entry gives a key, its packed bytes and the unpacked size it claims; "console.log(1)" is 14
// bytes. The five scripts fail in different ways: no stream at all, bytes after the stream's end,
// a claimed size one over, a claimed size one under, and half a stream. Each one is answered as a
// missing file, with the intact HTML entry.
TEST(AssetServerDamage, ADamagedStreamCountsAsMissing) {
  const std::string html = "<!doctype html><p>page</p>";
  const std::string page = brotli(html);
  const std::string script = brotli("console.log(1)");
  const std::string truncated = script.substr(0, script.size() / 2);
  const EmbeddedAsset entries[] = {
      {"/assets/damaged.js", "not a Brotli stream", 14},
      {"/assets/longer.js", script + "trailing bytes", 14},
      {"/assets/other-size.js", script, 15},
      {"/assets/smaller-size.js", script, 13},
      {"/assets/truncated.js", truncated, 14},
      {"/index.html", page, html.size()},
  };
  const EmbeddedAssetData data{entries, {}, {}};
  const EmbeddedAssetTable table(data);
  const SecuritySettings security{.csp = std::string(kPolicy)};
  const AssetServer server(table, security);

  for (const auto* path : {"/assets/damaged.js", "/assets/longer.js", "/assets/other-size.js",
                           "/assets/smaller-size.js", "/assets/truncated.js"}) {
    const auto response = server.serve(std::string("vevuru://localhost") + path);
    EXPECT_EQ(response.status, 200) << path;
    EXPECT_EQ(response.body, html) << path;
    EXPECT_EQ(response.header("Content-Type"), "text/html") << path;
  }
}

// The one entry is not a Brotli stream, so the fallback page is missing too. The answer is 500
// with a plain-text body naming the decoded path, without its query or leading slash. It has no
// policy header, and its two headers come in the reverse order from a page's.
TEST(AssetServerDamage, AnswersStatus500WhenNotEvenThePageIsThere) {
  const EmbeddedAsset entries[] = {{"/index.html", "damaged", 7}};
  const EmbeddedAssetData data{entries, {}, {}};
  const EmbeddedAssetTable table(data);
  const SecuritySettings security{.csp = std::string(kPolicy)};
  const AssetServer server(table, security);

  const auto response = server.serve("vevuru://localhost/assets/%61pp.js?v=2");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "asset not found: assets/app.js");
  const std::vector<std::pair<std::string, std::string>> headers{
      {"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "vevuru://localhost"}};
  EXPECT_EQ(response.headers, headers);
}

}  // namespace
}  // namespace vevuru::platform
