#pragma once

#include <optional>
#include <string>

#include "platform/app/Runtime.hpp"

namespace vevuru::platform {

class Application;

// Carries the page's commands to components and their replies back. Admission happens in one
// place, refusal(), before any component sees a call. Main thread.
class CommandBridge {
 public:
  explicit CommandBridge(Application& app) : app_(app) {}

  void receive(IncomingMessage message);

 private:
  struct Call {
    std::string command;  // the full name as sent, e.g. "plugin:process|restart"
    std::string pageAddress;
    std::string windowLabel;
  };

  // Nothing when the call may reach its component; otherwise the text it is refused with.
  std::optional<std::string> refusal(const Call& call) const;

  Application& app_;
};

}  // namespace vevuru::platform
