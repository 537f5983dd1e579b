#pragma once

#include <cstdint>
#include <span>

namespace vevuru::config {

// The 32 × 32 image of icons/icon.ico as straight RGBA, rows top to bottom; generated at build
// time by tools/icon-packer.
std::span<const std::uint8_t> windowIconPixels();
int windowIconSize();

}  // namespace vevuru::config
