#pragma once

#include "platform/app/EmbeddedAssetTable.hpp"

namespace vevuru::config {

// The page compiled into the executable; defined by the asset table the program links
// (tools/asset-packer generates it from the built page at build time).
const platform::EmbeddedAssetData& embeddedAssets();

}  // namespace vevuru::config
