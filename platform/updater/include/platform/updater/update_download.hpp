#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/updater/https_client.hpp"
#include "platform/updater/update_check.hpp"

namespace vevuru::platform::updater {

// What the page hears of a download, in this order: started (just before the first piece),
// one progress per piece, finished (after the last piece).
struct DownloadEvents {
  std::function<void(std::optional<std::uint64_t> contentLength)> started;
  std::function<void(std::size_t chunkLength)> progress;
  std::function<void()> finished;
};

// A failed download; the text is what the page shows.
struct DownloadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Fetches the update's installer into memory. Throws DownloadError or HttpsError.
std::vector<std::uint8_t> downloadUpdate(const HttpsClient& client, const Update& update,
                                         const RequestOptions& options,
                                         const DownloadEvents& events);

// Throws VerificationError unless the bytes carry the update's signature by the key (both in
// their base64 form).
void verifyDownload(const std::vector<std::uint8_t>& bytes, const std::string& signature,
                    const std::string& pubkey);

}  // namespace vevuru::platform::updater
