#pragma once

#include <filesystem>
#include <string_view>

namespace vevuru::platform {

// The user's data home: $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path userDataHome();

// The web view's data folder for an application identifier, created with every missing parent.
// Throws std::filesystem::filesystem_error when it cannot be created.
std::filesystem::path webViewDataFolder(std::string_view identifier);

}  // namespace vevuru::platform
