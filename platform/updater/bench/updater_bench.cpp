// Verifying a 50 MB installer against a bare libsodium check of the same bytes (the component's
// parsing, key-id and global-signature checks should cost next to nothing: goal ≤ 1.1×), and
// the memory that downloading it from a local HTTPS server takes.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <sys/resource.h>

#include <random>

#include "platform/updater/Minisign.hpp"
#include "platform/updater/UpdateDownload.hpp"
#include "platform/updater_testing/TestCertificates.hpp"
#include "platform/updater_testing/TestHttpsServer.hpp"
#include "platform/updater_testing/TestSigner.hpp"

namespace vevuru::updater {
namespace {

constexpr std::size_t kArtifactBytes = 50 * 1000 * 1000;

struct Artifact {
  std::vector<std::uint8_t> bytes;
  testing::TestSigner signer;
  std::string prehashed, legacy;

  Artifact() : bytes(kArtifactBytes) {
    std::mt19937_64 random(15);
    for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
    prehashed = signer.sign(bytes);
    legacy = signer.sign(bytes, true);
  }
};

const Artifact& artifact() {
  static const Artifact instance;
  return instance;
}

long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// First, while the process holds little besides the artifact the server sends.
void BM_Download50MB(benchmark::State& state) {
  const auto& a = artifact();
  const testing::TestCertificates certificates;
  testing::TestHttpsServer server(certificates.serverCertificate, certificates.serverKey);
  server.answer("/installer", {.status = 200,
                               .body = std::string(a.bytes.begin(), a.bytes.end()),
                               .contentType = "application/octet-stream",
                               .send = testing::Answer::Send::Stated,
                               .extra = 0,
                               .pieceSize = 64 * 1024});
  const HttpsClient client("vevuru-updater/bench", certificates.ca);
  const Update update{.currentVersion = {},
                      .version = {},
                      .date = std::nullopt,
                      .body = std::nullopt,
                      .downloadUrl = server.url("/installer"),
                      .signature = "",
                      .rawJson = nullptr};
  const long before = peakResidentKiB();
  for (auto _ : state) {
    auto bytes = downloadUpdate(client, update, {}, {[](auto) {}, [](auto) {}, [] {}});
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["peak_growth_MiB"] = static_cast<double>(peakResidentKiB() - before) / 1024.0;
  state.counters["artifact_MiB"] = static_cast<double>(kArtifactBytes) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}
BENCHMARK(BM_Download50MB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VerifyPrehashed(benchmark::State& state) {
  const auto& a = artifact();
  for (auto _ : state) verifyDownload(a.bytes, a.prehashed, a.signer.pubkey());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}
BENCHMARK(BM_VerifyPrehashed)->Unit(benchmark::kMillisecond);

// The same check by hand: BLAKE2b-512 of the bytes, then Ed25519 over the hash.
void BM_BareLibsodiumPrehashed(benchmark::State& state) {
  const auto& a = artifact();
  const auto key = MinisignPublicKey::fromBase64(a.signer.pubkey());
  const auto signature = MinisignSignature::fromBase64(a.prehashed);
  for (auto _ : state) {
    unsigned char hash[crypto_generichash_BYTES_MAX];
    crypto_generichash(hash, sizeof hash, a.bytes.data(), a.bytes.size(), nullptr, 0);
    if (crypto_sign_verify_detached(signature.signature.data(), hash, sizeof hash,
                                    key.key.data()) != 0)
      state.SkipWithError("the signature does not verify");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}
BENCHMARK(BM_BareLibsodiumPrehashed)->Unit(benchmark::kMillisecond);

void BM_VerifyLegacy(benchmark::State& state) {
  const auto& a = artifact();
  for (auto _ : state) verifyDownload(a.bytes, a.legacy, a.signer.pubkey());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}
BENCHMARK(BM_VerifyLegacy)->Unit(benchmark::kMillisecond);

void BM_BareLibsodiumLegacy(benchmark::State& state) {
  const auto& a = artifact();
  const auto key = MinisignPublicKey::fromBase64(a.signer.pubkey());
  const auto signature = MinisignSignature::fromBase64(a.legacy);
  for (auto _ : state) {
    if (crypto_sign_verify_detached(signature.signature.data(), a.bytes.data(), a.bytes.size(),
                                    key.key.data()) != 0)
      state.SkipWithError("the signature does not verify");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kArtifactBytes));
}
BENCHMARK(BM_BareLibsodiumLegacy)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vevuru::updater

BENCHMARK_MAIN();
