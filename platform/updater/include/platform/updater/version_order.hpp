#pragma once

#include <compare>

#include "platform/app/semantic_version.hpp"

namespace vevuru::platform::updater {

// Precedence of two versions: major, minor and patch numerically; then the pre-release (a
// version without one ranks above the same version with one); then the build metadata (none
// ranks below some). Identifiers compare numerically when both are numbers, else as text, and
// a number ranks below text.
std::strong_ordering compareVersions(const platform::SemanticVersion& a,
                                     const platform::SemanticVersion& b);

}  // namespace vevuru::platform::updater
