#include "platform/process/process_component.hpp"

#include "platform/app/application.hpp"

namespace vevuru::platform::process {

namespace {

// What a process can report to its parent: the status byte.
constexpr std::int64_t kLargestExitCode = 255;

class ProcessComponent final : public Component {
 public:
  ProcessComponent() : Component("process") {
    define("exit", [](CommandCall& call) {
      // Read strictly: a code the system would cut to its last byte could end the process with
      // another code than the one asked for, 0 among them.
      const auto& args = call.args();
      const auto code = args.is_object() ? args.find("code") : args.end();
      if (code == args.end() || !code->is_number_integer() || code->get<std::int64_t>() < 0 ||
          code->get<std::int64_t>() > kLargestExitCode) {
        call.reject("invalid exit code in " + args.dump());
        return;
      }
      call.app().exit(code->get<int>());
    });
    define("restart", [](CommandCall& call) { call.app().restart(); });
  }
};

}  // namespace

std::shared_ptr<Component> createProcessComponent() { return std::make_shared<ProcessComponent>(); }

}  // namespace vevuru::platform::process
