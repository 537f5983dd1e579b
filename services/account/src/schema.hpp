// The database layout, in numbered versions.
#pragma once

#include "account/database.hpp"

namespace vevuru::account {

// Brings the file to the newest version (creating it on first start); refuses a file written by
// a newer service.
void migrate(Database& db);

}  // namespace vevuru::account
