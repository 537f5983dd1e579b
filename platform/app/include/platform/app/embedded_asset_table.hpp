#pragma once

#include <span>
#include <string_view>

#include "platform/app/asset_table.hpp"

namespace vevuru::platform {

// The form in which the asset packer emits the page into the executable's read-only data.
struct EmbeddedAsset {
  std::string_view key;     // absolute path inside the page, e.g. "/assets/index.js"
  std::string_view packed;  // one complete Brotli stream of the served bytes
  std::size_t size;         // the number of served bytes, so that decoding allocates once
};

struct EmbeddedHash {
  CspHash::Kind kind;
  std::string_view source;
};

struct EmbeddedPageHashes {
  std::string_view pageKey;
  std::span<const std::string_view> inlineScripts;
};

struct EmbeddedAssetData {
  std::span<const EmbeddedAsset> entries;  // sorted by key, byte order
  std::span<const EmbeddedHash> everyPage;
  std::span<const EmbeddedPageHashes> inlineScripts;  // sorted by page key, byte order
};

// The page compiled into this program. Defined by the one asset table that the program links
// (tools/asset-packer generates it from a page folder at build time), so the link step picks
// the page.
const EmbeddedAssetData& embeddedAssets();

// Serves embedded data, decompressing the requested entry on every call (nothing is cached).
class EmbeddedAssetTable final : public AssetTable {
 public:
  explicit EmbeddedAssetTable(const EmbeddedAssetData& data) : data_(data) {}

  std::optional<Bytes> get(std::string_view key) const override;
  std::vector<CspHash> pageHashes(std::string_view pageKey) const override;

 private:
  const EmbeddedAssetData& data_;
};

// Decodes one complete Brotli stream of the given decoded size; nothing when it is damaged,
// truncated, followed by other bytes, or of another size.
std::optional<Bytes> decompressBrotli(std::string_view packed, std::size_t size);

}  // namespace vevuru::platform
