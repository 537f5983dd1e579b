#include "platform/app/embedded_asset_table.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace vevuru::platform {

namespace {

template <typename Entry, typename Key>
const Entry* findByKey(std::span<const Entry> sorted, std::string_view key, Key keyOf) {
  const auto it =
      std::lower_bound(sorted.begin(), sorted.end(), key,
                       [&](const Entry& e, std::string_view k) { return keyOf(e) < k; });
  return it != sorted.end() && keyOf(*it) == key ? &*it : nullptr;
}

}  // namespace

std::optional<Bytes> decompressBrotli(std::string_view packed, std::size_t size) {
  // The decoder's output is appended to a buffer reserved at the final size, so the bytes are
  // written once and never zero-filled first. Measured on the book, this is as fast as decoding
  // at once into a buffer of the final size.
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;
  Bytes out;
  out.reserve(size);
  auto* next = reinterpret_cast<const std::uint8_t*>(packed.data());
  std::size_t left = packed.size();
  BrotliDecoderResult result;
  do {
    std::size_t noRoom = 0;
    result = BrotliDecoderDecompressStream(decoder.get(), &left, &next, &noRoom, nullptr, nullptr);
    std::size_t produced = 0;
    const auto* chunk = BrotliDecoderTakeOutput(decoder.get(), &produced);
    if (produced > size - out.size()) return std::nullopt;  // longer than it claims to be
    out.append(reinterpret_cast<const char*>(chunk), produced);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  if (result != BROTLI_DECODER_RESULT_SUCCESS || left != 0 || out.size() != size) {
    return std::nullopt;
  }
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
