// Signature files as Debian's minisign tool writes them, and damaged ones.

#include <gtest/gtest.h>
#include <sodium.h>

#include "platform/updater/minisign.hpp"
#include "platform/updater_testing/test_signer.hpp"

namespace vevuru::platform::updater {
namespace {

using updater_testing::base64;

std::vector<std::uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// The output is sized to the input length, which decoding can only shrink, then cut to the length
// libsodium reports; it uses the standard alphabet with padding.
std::string decodeBase64(const std::string& text) {
  std::string out(text.size(), '\0');
  std::size_t length = 0;
  sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                    text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL);
  out.resize(length);
  return out;
}

// Splits on newlines without keeping them, and a trailing newline adds no empty line. For example,
// a, newline, b, newline gives the two lines a and b, and joinLines turns them back into the same
// text.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const auto end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

// The file with the first two bytes of the base64 line at `index` replaced.
std::string withAlgorithm(const std::string& fileBase64, std::size_t index,
                          const std::string& algorithm) {
  // The key and signature are base64 of the whole file text, and the line at index is itself
  // base64. So the file is decoded twice, two raw bytes are replaced, and both encodings are
  // redone.
  auto lines = linesOf(decodeBase64(fileBase64));
  auto raw = decodeBase64(lines[index]);
  raw.replace(0, 2, algorithm);
  lines[index] = base64(raw);
  return base64(joinLines(lines));
}

// Replaces a whole line as text; the cases below use index 2 for the trusted comment line and
// index 3 for the line after it.
std::string withLine(const std::string& fileBase64, std::size_t index, const std::string& line) {
  auto lines = linesOf(decodeBase64(fileBase64));
  lines[index] = line;
  return base64(joinLines(lines));
}

TEST(Minisign, RefusesDamagedKeysAndSignatures) {
  const updater_testing::TestSigner signer;
  const auto message = bytesOf("the installer's bytes");
  const auto key = signer.pubkey();
  const auto signature = signer.sign(message);
  const auto legacy = signer.sign(message, true);

  const struct {
    const char* name;
    std::string key, signature;
    std::string failure;  // empty: verified
    bool prefixOnly = false;
  } cases[] = {
      {"a prehashed signature", key, signature, ""},
      {"a legacy signature", key, legacy, ""},
      {"an empty key", "", signature, "Invalid encoding in minisign data"},
      {"a key that is not base64", "not base64!", signature, "invalid base64 in the public key",
       true},
      {"a key that is not text", base64("\xff\xfe key"), signature,
       "the public key is not decodable: it must be the text of the public-key file"},
      {"a key line that is not a key", base64("untrusted comment: x\nAAAA\n"), signature,
       "Invalid encoding in minisign data"},
      {"a key of another algorithm", withAlgorithm(key, 1, "Xy"), signature,
       "This signature algorithm is not supported by this implementation"},
      {"a signature that is not base64", key, "%%%", "invalid base64 in the signature", true},
      {"a signature that is not text", key, base64("\xc3\x28"),
       "the signature is not decodable: it must be the text of the signature file"},
      {"a signature without its trusted comment", key,
       base64(linesOf(decodeBase64(signature))[0] + "\n" + linesOf(decodeBase64(signature))[1] +
              "\n"),
       "Invalid encoding in minisign data"},
      {"a signature of another algorithm", key, withAlgorithm(signature, 1, "Ex"),
       "Unexpected signature algorithm"},
      {"a legacy signature passed off as prehashed", key, withAlgorithm(legacy, 1, "ED"),
       "The signature verification failed"},
      {"a changed trusted comment", key,
       withLine(signature, 2, "trusted comment: timestamp:0\tfile:other"),
       "The signature verification failed"},
      {"a global signature of another comment", key,
       withLine(signature, 3, linesOf(decodeBase64(legacy))[3]),
       "The signature verification failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // Both parses and the verification sit in one try, so a failure at any stage is compared the
      // same way; only VerificationError is caught.
      verify(MinisignPublicKey::fromBase64(c.key), MinisignSignature::fromBase64(c.signature),
             message);
      EXPECT_EQ(c.failure, "") << "verified";
    } catch (const VerificationError& failure) {
      if (c.prefixOnly) {
        EXPECT_TRUE(std::string_view(failure.what()).starts_with(c.failure)) << failure.what();
      } else {
        EXPECT_EQ(failure.what(), c.failure);
      }
    }
  }
}

// Signs the same bytes both ways, and the key's id must equal the id carried by a signature from
// the same signer.
TEST(Minisign, ReadsTheTrustedCommentAndTheMode) {
  const updater_testing::TestSigner signer;
  const auto prehashed = MinisignSignature::fromBase64(signer.sign(bytesOf("x")));
  const auto legacy = MinisignSignature::fromBase64(signer.sign(bytesOf("x"), true));
  EXPECT_TRUE(prehashed.prehashed);
  EXPECT_FALSE(legacy.prehashed);
  EXPECT_EQ(prehashed.trustedComment, "vevuru test artifact");
  EXPECT_EQ(MinisignPublicKey::fromBase64(signer.pubkey()).keyId, prehashed.keyId);
}

}  // namespace
}  // namespace vevuru::platform::updater
