#pragma once

#include <memory>

#include "platform/app/component.hpp"

namespace vevuru::platform::secrets {

// The component "secrets": "refresh_token" keeps the page's refresh token in the desktop's
// Secret Service, the per-user store that only this user's session can read. Its one argument
// "action" says what to do:
//   {action: "get"}               -> the stored token, or null when there is none
//   {action: "set", token: "..."} -> null; replaces the stored token
//   {action: "remove"}            -> null
// Any other argument, and a Secret Service that cannot be reached, is an error reply (the page
// then keeps the token in memory). Calls are carried out one after another, in arrival order, on
// a thread of the component's own, so that a slow or prompting keyring never stalls the window.
std::shared_ptr<Component> createSecretsComponent();

}  // namespace vevuru::platform::secrets
