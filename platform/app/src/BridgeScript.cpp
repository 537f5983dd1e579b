/*
 * Supplies a script that installs a frozen IPC object on the window, once per page, and posts each
 * command through the page's WebKit message handler, rejecting with the reply's error text when
 * the reply is not ok. Callbacks registered through it get random nonzero 32-bit ids. Registering
 * one starts a loop that keeps a channel fetch pending while any callback remains and hands each
 * batch entry to the callback with that id.
 */
#include "platform/app/BridgeScript.hpp"

namespace vevuru::platform {

// The own-property check makes a second injection into the same page do nothing. A failed fetch
// ends the loop until the next callback is registered, and an entry whose callback is gone is
// skipped.
std::string_view bridgeScript() {
  return R"js((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__VEVURU_IPC__')) return;
  const handler = window.webkit.messageHandlers.vevuru;
  const post = (cmd, payload) =>
    handler.postMessage({ cmd, payload }).then((reply) =>
      reply.ok ? reply.value : Promise.reject(reply.error));

  const callbacks = new Map();
  const newCallbackId = () => {
    const ids = new Uint32Array(1);
    do crypto.getRandomValues(ids); while (ids[0] === 0 || callbacks.has(ids[0]));
    return ids[0];
  };

  // Channel messages wait in the shell until the page asks for them; one request is kept
  // pending while any callback is registered.
  let pumping = false;
  const pump = async () => {
    if (pumping) return;
    pumping = true;
    try {
      while (callbacks.size > 0) {
        const batch = await post('plugin:__channel__|fetch', {});
        for (const { id, payload } of batch) {
          const entry = callbacks.get(id);
          if (!entry) continue;
          if (entry.once) callbacks.delete(id);
          try { entry.fn(payload); } catch (error) { console.error(error); }
        }
      }
    } catch (error) {
      console.error('channel data could not be fetched:', error);
    } finally {
      pumping = false;
    }
  };

  const ipc = Object.freeze({
    invoke: (cmd, args = {}) => post(cmd, args),
    transformCallback(fn, once = false) {
      const id = newCallbackId();
      callbacks.set(id, { fn, once });
      pump();
      return id;
    },
    unregisterCallback(id) { callbacks.delete(id); },
  });
  Object.defineProperty(window, '__VEVURU_IPC__', { value: ipc });
  Object.defineProperty(window, '__VEVURU_SHELL__', { value: true });
})();
)js";
}

}  // namespace vevuru::platform
