/*
 * Carries channel messages from native code to the page. A Channel numbers its messages and hands
 * them to the ChannelComponent, which queues them and answers the page's single pending fetch with
 * the whole queue. Counters track messages delivered, answered and received. A fetch marks
 * everything answered before it as received, which lets waitUntilReceived block until the page has
 * taken what was delivered. Replacing the page drops the queue and counts everything as received.
 */
#include "platform/app/channel_component.hpp"

#include <charconv>

namespace vevuru::platform {

// Example: the prefix followed by "42" gives 42. An empty rest, a sign, trailing text or a number
// above 4294967295 gives nothing.
std::optional<std::uint32_t> parseChannelReference(std::string_view text) {
  if (!text.starts_with(kChannelReferencePrefix)) return std::nullopt;
  text.remove_prefix(kChannelReferencePrefix.size());
  std::uint32_t id = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return id;
}

Channel::Channel(std::shared_ptr<ChannelComponent> hub, std::uint32_t callbackId)
    : hub_(std::move(hub)),
      callbackId_(callbackId),
      nextIndex_(std::make_shared<std::atomic<std::uint64_t>>(0)) {}

void Channel::send(nlohmann::json message) const {
  hub_->deliver(callbackId_,
                {{"index", nextIndex_->fetch_add(1)}, {"message", std::move(message)}});
}

void Channel::close() const {
  hub_->deliver(callbackId_, {{"index", nextIndex_->fetch_add(1)}, {"end", true}});
}

ChannelComponent::ChannelComponent() : Component(std::string(kName)) {
  define(std::string(kFetch), [this](CommandCall& call) { fetch(call); });
}

void ChannelComponent::deliver(std::uint32_t callbackId, nlohmann::json payload) {
  const std::lock_guard lock(mutex_);
  queue_.push_back({{"id", callbackId}, {"payload", std::move(payload)}});
  ++delivered_;
  flushLocked();
}

bool ChannelComponent::waitUntilReceived(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  const std::uint64_t awaited = delivered_;
  // awaited is read when the call starts, so messages delivered during the wait are not waited
  // for. The result is false on timeout.
  return receipt_.wait_for(lock, limit, [&] { return received_ >= awaited; });
}

void ChannelComponent::reset() {
  const std::lock_guard lock(mutex_);
  queue_ = nlohmann::json::array();
  pending_.reset();
  answered_ = received_ = delivered_;  // nobody is left to receive them
  receipt_.notify_all();
}

void ChannelComponent::fetch(const CommandCall& call) {
  const std::lock_guard lock(mutex_);
  // A fetch is the page's acknowledgement: everything answered before it is now counted as
  // received.
  received_ = answered_;
  receipt_.notify_all();
  // A newer request takes the place of a pending one, which settles with an empty batch.
  if (pending_) pending_->resolve(nlohmann::json::array());
  pending_ = call.responder();
  flushLocked();
}

void ChannelComponent::flushLocked() {
  if (!pending_ || queue_.empty()) return;
  answered_ += queue_.size();
  pending_->resolve(std::exchange(queue_, nlohmann::json::array()));
  pending_.reset();
}

}  // namespace vevuru::platform
