#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/app/component.hpp"

namespace vevuru::platform {

// How a channel travels in a command's arguments: this prefix and the page's callback id.
inline constexpr std::string_view kChannelReferencePrefix = "__CHANNEL__:";

class ChannelComponent;

// Messages from a component to one page callback, numbered from 0 so that the page can hand
// them on in order; close() sends the end marker. Copies share the numbering. Any thread.
class Channel {
 public:
  Channel(std::shared_ptr<ChannelComponent> hub, std::uint32_t callbackId);

  std::uint32_t callbackId() const { return callbackId_; }
  void send(nlohmann::json message) const;
  void close() const;

 private:
  std::shared_ptr<ChannelComponent> hub_;
  std::uint32_t callbackId_;
  std::shared_ptr<std::atomic<std::uint64_t>> nextIndex_;
};

// Keeps the channel data waiting for the page and hands it over through its "fetch" command,
// which the page's bridge object keeps pending while it has callbacks. Nothing is evaluated in
// the page: data leaves the shell only as the reply to a call the page made. The bridge asks
// again only once it has handed the last answer to its callbacks, and once more after the last
// batch, so each fetch also says that the page has everything answered before it.
class ChannelComponent final : public Component {
 public:
  static constexpr std::string_view kName = "__channel__";
  static constexpr std::string_view kFetch = "fetch";

  ChannelComponent();

  void deliver(std::uint32_t callbackId, nlohmann::json payload);
  // Any thread: waits until the page has every payload delivered before the call, or the page
  // that was to receive them is gone, at most for the limit. False when the time ran out first.
  bool waitUntilReceived(std::chrono::milliseconds limit);
  // A new document replaced the page: its callbacks and its pending fetch are gone.
  void reset();

 private:
  void fetch(const CommandCall& call);
  void flushLocked();

  std::mutex mutex_;
  nlohmann::json queue_ = nlohmann::json::array();  // [{"id": …, "payload": …}, …]
  std::optional<Responder> pending_;
  // Payloads counted from the start: delivered here, answered to a fetch, and received by the
  // page (or dropped with it).
  std::uint64_t delivered_ = 0;
  std::uint64_t answered_ = 0;
  std::uint64_t received_ = 0;
  std::condition_variable receipt_;
};

// Parses "__CHANNEL__:<id>"; nothing when the text is no channel reference.
std::optional<std::uint32_t> parseChannelReference(std::string_view text);

}  // namespace vevuru::platform
