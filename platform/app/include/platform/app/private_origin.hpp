#pragma once

#include <string_view>

namespace vevuru::platform {

// The one origin under which the page lives. The web view keeps local storage per origin, so
// these values must never change between releases: a new origin would lose every user's data.
inline constexpr std::string_view kPrivateScheme = "vevuru";
inline constexpr std::string_view kPrivateOrigin = "vevuru://localhost";

// True when an address (a page URL) lies on the private origin.
constexpr bool isOnPrivateOrigin(std::string_view address) {
  if (!address.starts_with(kPrivateOrigin)) return false;
  const std::string_view rest = address.substr(kPrivateOrigin.size());
  return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace vevuru::platform
