/*
 * Serves assets that are embedded Brotli-compressed in tables sorted by key, along with the
 * content-security hashes of each page. get finds an asset by binary search and unpacks it whole
 * into memory. pageHashes joins the hashes every page carries with the inline-script hashes of one
 * page.
 */
#include "platform/app/EmbeddedAssetTable.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace vevuru::platform {

namespace {

// Requires `sorted` to be in ascending key order for lower_bound. Among equal keys the first is
// found, and nullptr is returned when the key is absent.
template <typename Entry, typename Key>
const Entry* findByKey(std::span<const Entry> sorted, std::string_view key, Key keyOf) {
  const auto it = std::lower_bound(sorted.begin(), sorted.end(), key,
                                   [&](const Entry& e, std::string_view k) { return keyOf(e) < k; });
  return it != sorted.end() && keyOf(*it) == key ? &*it : nullptr;
}

}  // namespace

std::optional<Bytes> decompressBrotli(std::string_view packed) {
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  Bytes out;
  // The output starts at the packed size, or at least 64 bytes, and doubles whenever the decoder
  // asks for room: 10 packed bytes go 64, then 128, then 256.
  out.resize(std::max<std::size_t>(packed.size(), 64));
  auto in = reinterpret_cast<const std::uint8_t*>(packed.data());
  std::size_t availableIn = packed.size();
  std::size_t written = 0;
  for (;;) {
    // The write pointer is rebuilt from data() on each pass, because resizing may move the buffer.
    auto next = reinterpret_cast<std::uint8_t*>(out.data()) + written;
    std::size_t availableOut = out.size() - written;
    const auto result = BrotliDecoderDecompressStream(decoder.get(), &availableIn, &in,
                                                      &availableOut, &next, nullptr);
    written = out.size() - availableOut;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Input left after the stream ends refuses the whole asset.
      if (availableIn != 0) return std::nullopt;  // trailing bytes after the stream
      out.resize(written);
      return out;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      out.resize(out.size() * 2);
      continue;
    }
    return std::nullopt;  // an error, or input that ends before the stream does
  }
}

std::optional<Bytes> EmbeddedAssetTable::get(std::string_view key) const {
  const auto* entry = findByKey(data_.entries, key, [](const EmbeddedAsset& e) { return e.key; });
  if (entry == nullptr) return std::nullopt;
  return decompressBrotli(entry->packed);
}

std::vector<CspHash> EmbeddedAssetTable::pageHashes(std::string_view pageKey) const {
  std::vector<CspHash> hashes;
  // The every-page hashes come first; a page key with no entry gets only those.
  for (const auto& hash : data_.everyPage) hashes.push_back({hash.kind, std::string(hash.source)});
  const auto* page = findByKey(data_.inlineScripts, pageKey,
                               [](const EmbeddedPageHashes& p) { return p.pageKey; });
  if (page != nullptr) {
    for (const auto source : page->inlineScripts)
      hashes.push_back({CspHash::Kind::Script, std::string(source)});
  }
  return hashes;
}

}  // namespace vevuru::platform
