#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace vevuru::platform {

// The outcome of one command: a JSON value, or an error text that the page's call rejects with.
struct Reply {
  bool ok = true;
  nlohmann::json value;
  std::string error;

  static Reply success(nlohmann::json value) { return {true, std::move(value), {}}; }
  static Reply failure(std::string error) { return {false, nullptr, std::move(error)}; }
};

// Hands a reply to the page. Main thread only.
using ReplySink = std::function<void(const Reply&)>;

class Runtime;

// The one-shot answer of a command; copies share it. Any thread may resolve or reject it: the
// reply travels to the page through the event loop. Later answers are ignored.
class Responder {
 public:
  Responder(Runtime& runtime, ReplySink sink);

  void resolve(nlohmann::json value = nullptr) const;
  void reject(std::string message) const;

 private:
  struct State;
  void answer(Reply reply) const;

  std::shared_ptr<State> state_;
};

}  // namespace vevuru::platform
