#pragma once

#include "platform/app/runtime.hpp"

namespace vevuru::platform {

class Application;

// Carries the page's commands to components and their replies back; every call passes the
// context's CommandAuthority before any component sees it. Main thread.
class CommandBridge {
 public:
  explicit CommandBridge(Application& app) : app_(app) {}

  void receive(IncomingMessage message);

 private:
  Application& app_;
};

}  // namespace vevuru::platform
