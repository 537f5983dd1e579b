// The service's data folder: readable by its owner only, as are the database files in it,
// whatever the umask the service was started with.
#pragma once

#include <filesystem>

namespace vevuru::account {

// Creates the folder (mode 0700) when it is missing, and the database file in it (mode 0600),
// and gives the database file's path. An existing database and its journal files are made
// owner-only too. Throws std::runtime_error when that fails.
std::filesystem::path prepareDataFolder(const std::filesystem::path& folder);

}  // namespace vevuru::account
