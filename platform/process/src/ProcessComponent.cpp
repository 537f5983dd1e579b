/*
 * Defines the "process" component with two commands: "exit" hands a checked integer code to the
 * application, and "restart" asks the application to restart.
 */
#include "platform/process/ProcessComponent.hpp"

#include <limits>

#include "platform/app/Application.hpp"

namespace vevuru::platform::process {

namespace {

class ProcessComponent final : public Component {
 public:
  ProcessComponent() : Component("process") {
    define("exit", [](CommandCall& call) {
      // An absent "code" means 0. Anything that is not an integer within int's range is rejected
      // with its JSON text, so 3000000000 is refused and 42 passes.
      const auto& code = call.args().contains("code") ? call.args()["code"] : nlohmann::json(0);
      if (!code.is_number_integer() || code.get<std::int64_t>() < std::numeric_limits<int>::min() ||
          code.get<std::int64_t>() > std::numeric_limits<int>::max()) {
        call.reject("invalid exit code: " + code.dump());
        return;
      }
      call.app().exit(code.get<int>());
    });
    define("restart", [](CommandCall& call) { call.app().restart(); });
  }
};

}  // namespace

std::shared_ptr<Component> createProcessComponent() { return std::make_shared<ProcessComponent>(); }

}  // namespace vevuru::platform::process
