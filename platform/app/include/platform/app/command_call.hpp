#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/app/reply.hpp"

namespace vevuru::platform {

class Application;
class Channel;

// One admitted command on its way to a component.
class CommandCall {
 public:
  CommandCall(Application& app, std::string command, nlohmann::json args, Responder responder)
      : app_(app),
        command_(std::move(command)),
        args_(std::move(args)),
        responder_(std::move(responder)) {}

  Application& app() const { return app_; }
  const std::string& command() const { return command_; }  // without prefix and component
  const nlohmann::json& args() const { return args_; }
  const Responder& responder() const { return responder_; }

  void resolve(nlohmann::json value = nullptr) const { responder_.resolve(std::move(value)); }
  void reject(std::string message) const { responder_.reject(std::move(message)); }

  // The channel that the page passed as the named argument ("__CHANNEL__:<callback id>").
  // Throws std::invalid_argument when the argument is no channel reference.
  Channel channel(std::string_view argument) const;

 private:
  Application& app_;
  std::string command_;
  nlohmann::json args_;
  Responder responder_;
};

}  // namespace vevuru::platform
