/*
 * Downloads an update's installer into memory while reporting progress events, and checks the
 * result against the update's minisign signature using the configured public key. The download
 * refuses bodies over 2 GiB. A failing status becomes a DownloadError once the request has ended.
 */
#include "platform/updater/update_download.hpp"

#include <algorithm>

#include "platform/updater/minisign.hpp"

namespace vevuru::platform::updater {

namespace {

// Larger than any installer of ours; a server that sends more is not sending one.
constexpr std::uint64_t kMaxDownloadBytes = std::uint64_t{1} << 31;

}  // namespace

std::vector<std::uint8_t> downloadUpdate(const HttpsClient& client, const Update& update,
                                         const RequestOptions& options,
                                         const DownloadEvents& events) {
  std::vector<std::uint8_t> bytes;
  bool started = false;
  const auto head =
      client.get({update.downloadUrl, options.headers, options.timeout, options.proxy},
                 "application/octet-stream",
                 [&](const ResponseHead& response, std::span<const std::uint8_t> piece) {
                   // Body pieces of a failing response are dropped and no events fire for it; the
                   // status is turned into an error after get returns.
                   if (!response.succeeded()) return;  // reported below
                   if (!started) {
                     started = true;
                     // One allocation for a stated size, so a download needs its own size in
                     // memory, once.
                     if (response.contentLength)
                       bytes.reserve(std::min(*response.contentLength, kMaxDownloadBytes));
                     events.started(response.contentLength);
                   }
                   // The limit is 2^31 bytes, checked before appending, so the buffer never grows
                   // beyond it.
                   if (bytes.size() + piece.size() > kMaxDownloadBytes)
                     throw DownloadError("the download is larger than 2 GiB");
                   bytes.insert(bytes.end(), piece.begin(), piece.end());
                   events.progress(piece.size());
                 });
  if (!head.succeeded()) {
    throw DownloadError("Download request failed with status: " + std::to_string(head.status) +
                        " " + head.reason);
  }
  // finished fires only for a successful response, after all progress events.
  events.finished();
  return bytes;
}

void verifyDownload(const std::vector<std::uint8_t>& bytes, const std::string& signature,
                    const std::string& pubkey) {
  // Both texts are base64 of minisign files; a bad key, a bad signature or a mismatch throws
  // VerificationError.
  const auto key = MinisignPublicKey::fromBase64(pubkey);
  const auto parsed = MinisignSignature::fromBase64(signature);
  verify(key, parsed, bytes);
}

}  // namespace vevuru::platform::updater
