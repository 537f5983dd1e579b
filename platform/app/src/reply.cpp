#include "platform/app/reply.hpp"

#include <mutex>

#include "platform/app/runtime.hpp"

namespace vevuru::platform {

struct Responder::State {
  Runtime& runtime;
  std::mutex mutex;
  ReplySink sink;  // emptied by the first answer

  State(Runtime& r, ReplySink s) : runtime(r), sink(std::move(s)) {}

  // A command that let go of its answer unanswered still settles the page's call. The sink
  // holds page objects of the toolkit, which may be released on the main thread only.
  ~State() {
    if (sink) {
      runtime.post([unanswered = std::move(sink)] {
        unanswered(Reply::failure("the command ended without a reply"));
      });
    }
  }
};

Responder::Responder(Runtime& runtime, ReplySink sink)
    : state_(std::make_shared<State>(runtime, std::move(sink))) {}

void Responder::resolve(nlohmann::json value) const { answer(Reply::success(std::move(value))); }

void Responder::reject(std::string message) const { answer(Reply::failure(std::move(message))); }

void Responder::answer(Reply reply) const {
  ReplySink sink;
  {
    const std::lock_guard lock(state_->mutex);
    sink = std::move(state_->sink);
    state_->sink = nullptr;
  }
  if (!sink) return;
  state_->runtime.post([sink = std::move(sink), reply = std::move(reply)] { sink(reply); });
}

}  // namespace vevuru::platform
