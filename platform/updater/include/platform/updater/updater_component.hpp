#pragma once

#include <memory>

#include "platform/app/component.hpp"

namespace vevuru::platform::updater {

// The component "updater": "check" looks for a newer release in the feed and keeps it in the
// calling page's resource table; "download" fetches and verifies it; "install" hands a
// downloaded update to its installer and ends the application; "download_and_install" does
// both. Its settings are the configuration's "updater" section: registering the component
// fails when that cannot be read or names an endpoint that is not HTTPS.
std::shared_ptr<platform::Component> createUpdaterComponent();

}  // namespace vevuru::platform::updater
