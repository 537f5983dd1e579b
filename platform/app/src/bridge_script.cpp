/*
 * Builds the page's bridge script by splicing a toolkit-specific transport expression between two
 * fixed halves. The script installs a frozen IPC object once per page. Each command goes through
 * the transport and always settles, resolving with the reply's value or rejecting with a text.
 * Registering a callback starts a pump that keeps fetching channel batches while callbacks remain
 * or while the previous batch was not empty, so a fetch follows even the last batch. Each batch's
 * handler results are awaited together before the next fetch goes out.
 */
#include "platform/app/bridge_script.hpp"

namespace vevuru::platform {

namespace {

// This half ends with an opening parenthesis so that the whole reads const send = (transport); the
// transport must therefore be one complete expression.
constexpr std::string_view kBeforeTransport = R"js((() => {
  'use strict';
  if (Object.prototype.hasOwnProperty.call(window, '__VEVURU_IPC__')) return;
  const send = ()js";

// Every call settles: a reply that is no envelope (a reply the shell dropped unanswered) rejects
// with a text, as every other failure does.
constexpr std::string_view kAfterTransport = R"js();
  const post = (cmd, payload) =>
    Promise.resolve(send({ cmd, payload })).then((reply) => {
      if (reply === null || typeof reply !== 'object' || typeof reply.ok !== 'boolean')
        return Promise.reject('the command ended without a reply');
      return reply.ok ? reply.value : Promise.reject(reply.error);
    });

  const callbacks = new Map();
  const newCallbackId = () => {
    const ids = new Uint32Array(1);
    do crypto.getRandomValues(ids); while (ids[0] === 0 || callbacks.has(ids[0]));
    return ids[0];
  };

  // Channel messages wait in the shell until the page asks for them; one request is kept
  // pending while any callback is registered. Each request also tells the shell that the page
  // has the batch before it, so one follows every batch, the last included: the shell may wait
  // for that before it answers or ends the process. A callback that returns a promise has its
  // message once that settles (for example once the window shows it). A failed request is
  // reported and the next one goes out: the page's channels must not go quiet because one
  // answer went astray.
  let pumping = false;
  const pump = async () => {
    if (pumping) return;
    pumping = true;
    let handedOn = false;
    while (callbacks.size > 0 || handedOn) {
      let batch = [];
      try {
        batch = await post('plugin:__channel__|fetch', {});
      } catch (error) {
        console.error('channel data could not be fetched:', error);
      }
      if (!Array.isArray(batch)) batch = [];
      handedOn = batch.length > 0;
      const handling = [];
      for (const { id, payload } of batch) {
        const entry = callbacks.get(id);
        if (!entry) continue;
        if (entry.once) callbacks.delete(id);
        try { handling.push(entry.fn(payload)); } catch (error) { console.error(error); }
      }
      for (const outcome of await Promise.allSettled(handling))
        if (outcome.status === 'rejected') console.error(outcome.reason);
    }
    pumping = false;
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

}  // namespace

// No escaping is done: the transport text goes in as script source, exactly as the runtime returns
// it.
std::string bridgeScript(std::string_view transport) {
  std::string script(kBeforeTransport);
  script += transport;
  script += kAfterTransport;
  return script;
}

}  // namespace vevuru::platform
