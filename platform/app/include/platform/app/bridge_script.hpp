#pragma once

#include <string>
#include <string_view>

namespace vevuru::platform {

// The script that the web view runs in every page on the private origin before the page's own
// scripts. It gives the page two globals, both read-only:
//
//   window.__VEVURU_SHELL__  true: the page runs inside the desktop shell (absent in a browser).
//   window.__VEVURU_IPC__    the bridge object:
//     invoke(cmd, args = {}) -> Promise
//         Sends a command such as "plugin:process|restart" with its arguments (a JSON-able
//         object). Resolves with the command's JSON reply; rejects with the error text as a
//         plain string, e.g. "Command plugin:process|exit not allowed by ACL",
//         "plugin tray not found" or "Command nope not found". Every call settles: one whose
//         reply the shell dropped rejects with "the command ended without a reply".
//     transformCallback(fn, once = false) -> number
//         Registers fn under a new callback id. A command argument of the text
//         "__CHANNEL__:" + id makes that argument a channel: every message the shell sends on
//         it reaches fn as {index, message} (index counting from 0), and the channel's end as
//         {index, end: true}. Messages may arrive out of index order; the page's channel
//         object puts them in order. A callback registered with once is dropped after one call.
//     unregisterCallback(id)
//         Drops a callback; messages for it are ignored from then on.
//
// Replies and channel messages reach the page only as answers to its own messages to the shell,
// so nothing is ever evaluated in the page and its content security policy may forbid eval.
//
// transport: the runtime's script expression for sending one message (Runtime::bridgeTransport).
std::string bridgeScript(std::string_view transport);

}  // namespace vevuru::platform
