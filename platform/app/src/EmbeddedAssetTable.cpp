/*
 * Looks up Brotli-packed assets and per-page CSP hashes in tables sorted by key, and unpacks an
 * asset only when it is asked for. Both lookups share one binary search. A page's hashes are the
 * ones every page carries, followed by the page's own inline-script hashes.
 */
#include "platform/app/EmbeddedAssetTable.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>

namespace vevuru::platform {

namespace {

// Requires the span to be sorted ascending by keyOf. It returns the exact match or null, never a
// neighbouring entry.
template <typename Entry, typename Key>
const Entry* findByKey(std::span<const Entry> sorted, std::string_view key, Key keyOf) {
  const auto it =
      std::lower_bound(sorted.begin(), sorted.end(), key,
                       [&](const Entry& e, std::string_view k) { return keyOf(e) < k; });
  return it != sorted.end() && keyOf(*it) == key ? &*it : nullptr;
}

}  // namespace

std::optional<Bytes> decompressBrotli(std::string_view packed, std::size_t size) {
  // Decoding at once into a buffer of the final size lets the decoder skip its own window
  // buffer, which makes it several times faster than streaming.
  Bytes out(size, '\0');
  std::size_t decoded = out.size();
  const auto result =
      BrotliDecoderDecompress(packed.size(), reinterpret_cast<const std::uint8_t*>(packed.data()),
                              &decoded, reinterpret_cast<std::uint8_t*>(out.data()));
  // A size mismatch counts as a failure even when the stream decodes, so a wrong recorded size
  // yields nothing rather than a short or zero-padded body.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != size) return std::nullopt;
  return out;
}

std::optional<Bytes> EmbeddedAssetTable::get(std::string_view key) const {
  const auto* entry = findByKey(data_.entries, key, [](const EmbeddedAsset& e) { return e.key; });
  if (entry == nullptr) return std::nullopt;
  return decompressBrotli(entry->packed, entry->size);
}

std::vector<CspHash> EmbeddedAssetTable::pageHashes(std::string_view pageKey) const {
  std::vector<CspHash> hashes;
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
