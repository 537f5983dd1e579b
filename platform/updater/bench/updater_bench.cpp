// Verifying a 50 MB installer against a bare libsodium check of the same bytes (the component's
// parsing, key-id and global-signature checks should cost next to nothing: goal ≤ 1.1×), and
// the memory that downloading it from a local HTTPS server takes.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/resource.h>

#include <random>
#include <span>

#include "platform/updater/minisign.hpp"
#include "platform/updater/update_download.hpp"
#include "platform/updater_testing/test_certificates.hpp"
#include "platform/updater_testing/test_https_server.hpp"
#include "platform/updater_testing/test_signer.hpp"

namespace vevuru::platform::updater {
namespace {

// Decimal megabytes: 50,000,000 bytes, about 47.68 MiB, which is what the artifact_MiB counter
// reports.
constexpr std::size_t kArtifactBytes = 50 * 1000 * 1000;

// Random installer bytes plus a prehashed and a legacy signature over them, made once and shared
// by every benchmark.
struct Artifact {
  std::vector<std::uint8_t> bytes;
  updater_testing::TestSigner signer;
  std::string prehashed, legacy;

  Artifact() : bytes(kArtifactBytes) {
    // A fixed seed gives the same bytes on every run.
    std::mt19937_64 random(15);
    // Each 64-bit draw keeps only its low byte.
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    prehashed = signer.sign(bytes);
    legacy = signer.sign(bytes, true);
  }
};

const Artifact& artifact() {
  // A function-local static, so the 50 MB artifact is generated and signed on first use only and
  // then reused.
  static const Artifact instance;
  return instance;
}

// ru_maxrss is the highest resident size the process has reached so far, in kibibytes on Linux.
long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// First, while the process holds little besides the artifact the server sends.
void BM_Download50MB(benchmark::State& state) {
  const auto& a = artifact();
  const updater_testing::TestCertificates certificates;
  // A fresh server and certificates for this benchmark; the client trusts the test CA besides the
  // system store.
  updater_testing::TestHttpsServer server(certificates.serverCertificate, certificates.serverKey);
  // The body goes out in 64 KiB pieces, so the download handles many small pieces rather than one
  // large one.
  server.answer("/installer", {.status = 200,
                               .body = std::string(a.bytes.begin(), a.bytes.end()),
                               .contentType = "application/octet-stream",
                               .send = updater_testing::Answer::Send::Stated,
                               .extra = 0,
                               .pieceSize = 64 * 1024});
  const HttpsClient client("vevuru-updater/bench", certificates.ca);
  // Only the download URL is filled in; this benchmark verifies nothing.
  const Update update{.currentVersion = {},
                      .version = {},
                      .date = std::nullopt,
                      .body = std::nullopt,
                      .downloadUrl = server.url("/installer"),
                      .signature = "",
                      .rawJson = nullptr};
  // Taken after the artifact and the server's copy of the body exist, so growth shows what
  // downloading adds on top.
  const long before = peakResidentKiB();
  for (auto _ : state) {
    // Default request options and empty started, progress and finished handlers.
    auto bytes = downloadUpdate(client, update, {}, {[](auto) {}, [](auto) {}, [] {}});
    // Keeps the downloaded buffer from being optimised away.
    benchmark::DoNotOptimize(bytes.data());
  }
  // The peak never falls, so this is the highest extra memory any single iteration reached, not a
  // sum over the three.
  state.counters["peak_growth_MiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
  state.counters["artifact_MiB"] = static_cast<double>(kArtifactBytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}
// Three iterations only: each one moves 50 MB over TLS.
BENCHMARK(BM_Download50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

// The component's check, over a prehashed signature (minisign's default) or a legacy one.
void BM_Verify(benchmark::State& state, bool prehashed) {
  const auto& a = artifact();
  const std::string& signature = prehashed ? a.prehashed : a.legacy;
  // Starts from the base64 key and signature every time, so parsing and the key-id and
  // global-signature checks fall inside the timed loop.
  for (auto _ : state) verifyDownload(a.bytes, signature, a.signer.pubkey());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}

// The same check by hand: Ed25519 over the bytes, or over their BLAKE2b-512 hash when prehashed.
void BM_BareLibsodium(benchmark::State& state, bool prehashed) {
  const auto& a = artifact();
  // Parsed once outside the loop, so only the hash and the Ed25519 check are timed.
  const auto key = MinisignPublicKey::fromBase64(a.signer.pubkey());
  const auto signature = MinisignSignature::fromBase64(prehashed ? a.prehashed : a.legacy);
  for (auto _ : state) {
    // BYTES_MAX is 64 bytes, the size of a BLAKE2b-512 digest.
    unsigned char hash[crypto_generichash_BYTES_MAX];
    std::span<const std::uint8_t> message = a.bytes;
    if (prehashed) {
      crypto_generichash(hash, sizeof hash, a.bytes.data(), a.bytes.size(), nullptr, 0);
      // A prehashed signature covers the 64-byte digest instead of the 50 MB.
      message = hash;
    }
    // A failed check marks the run as an error, so a wrong signature cannot pass as a fast result.
    if (crypto_sign_verify_detached(signature.signature.data(), message.data(), message.size(),
                                    key.key.data()) != 0)
      state.SkipWithError("the signature does not verify");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}

// Each component run sits beside the bare check for the same signature form, so the two timings
// compare pairwise.
BENCHMARK_CAPTURE(BM_Verify, Prehashed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLibsodium, Prehashed, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Verify, Legacy, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BareLibsodium, Legacy, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vevuru::platform::updater

// Supplies main, which runs every registered benchmark.
BENCHMARK_MAIN();
