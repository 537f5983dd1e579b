#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/asset_table.hpp"

namespace vevuru::platform {

// Placeholders that an HTML page may carry where it wants a fresh nonce on every answer.
inline constexpr std::string_view kScriptNonceMarker = "__VEVURU_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNonceMarker = "__VEVURU_STYLE_NONCE__";

// A source of unpredictable numbers for nonces.
using NonceSource = std::function<std::uint64_t()>;

// Draws from the operating system's secure random source.
std::uint64_t secureRandomNonce();

// Completes the configured policy for one HTML answer: replaces every nonce marker in the page
// by a fresh number and admits those nonces and the page's hashes in "script-src" and
// "style-src" (adding 'self' when the directive has to be touched). Returns the policy text.
std::string completePolicy(std::string_view configuredPolicy, std::string& page,
                           const std::vector<CspHash>& hashes, const NonceSource& nonce);

}  // namespace vevuru::platform
