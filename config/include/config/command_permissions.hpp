#pragma once

#include "platform/app/permissions.hpp"

namespace vevuru::config {

// The framework components' permissions: for each command c of a component an entry
// "allow-<c>" that allows it and "deny-<c>" that denies it ("_" written as "-"), and the
// component's default set.
platform::PermissionCatalogue permissionCatalogue();

// What the page may call: the core and updater defaults, the restart of the process component
// and the Secret Service command of the accounts, in the window "main" on the shell's origin.
platform::Capability applicationCapability();

// The table that the capability resolves to, as the bridge consults it.
platform::CommandAllowlist commandAllowlist();

}  // namespace vevuru::config
