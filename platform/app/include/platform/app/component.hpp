#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/app/command_call.hpp"

namespace vevuru::platform {

class Application;

// A named unit of native behaviour that the page reaches as "plugin:<name>|<command>".
class Component {
 public:
  using Command = std::function<void(CommandCall&)>;

  explicit Component(std::string name) : name_(std::move(name)) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& name() const { return name_; }

  // Runs once, when the component joins the running application; throwing refuses it.
  virtual void initialise(Application&) {}

  // The handler of a command, or nullptr when the component has no such command.
  const Command* command(std::string_view name) const;

 protected:
  void define(std::string command, Command handler);

 private:
  std::string name_;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace vevuru::platform
