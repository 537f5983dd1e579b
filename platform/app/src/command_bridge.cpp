/*
 * Turns a message from a page into a component command call. The JSON is parsed without exceptions
 * and the authority is consulted. The name "plugin:<component>|<command>" is then split and looked
 * up, and the handler runs with a call holding the arguments and a responder. Every failure along
 * the way rejects through the responder and returns.
 */
#include "platform/app/command_bridge.hpp"

#include "platform/app/application.hpp"

namespace vevuru::platform {

namespace {

constexpr std::string_view kComponentPrefix = "plugin:";

}  // namespace

void CommandBridge::receive(IncomingMessage message) {
  // The responder is made first so that every early return can reject; the reply sink moves into
  // it.
  const Responder responder(app_.runtime(), std::move(message.reply));

  nlohmann::json parsed = nlohmann::json::parse(message.json, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    responder.reject("invalid command message");
    return;
  }
  const std::string command = parsed["cmd"].get<std::string>();
  nlohmann::json args =
      parsed.contains("payload") ? std::move(parsed["payload"]) : nlohmann::json::object();

  // A window holds one web view, which goes by the window's label.
  const CallSite site{command, message.pageAddress, message.windowLabel, message.windowLabel};
  if (const auto refused = app_.context().authority->refusal(site)) {
    responder.reject(*refused);
    return;
  }

  // The application declares no commands of its own: everything belongs to a component.
  const std::string_view name = command;
  const auto bar = name.find('|');
  if (!name.starts_with(kComponentPrefix) || bar == std::string_view::npos) {
    responder.reject("Command " + command + " not found");
    return;
  }
  const std::string_view componentName =
      name.substr(kComponentPrefix.size(), bar - kComponentPrefix.size());
  const std::string commandName(name.substr(bar + 1));

  const auto component = app_.components().find(componentName);
  if (!component) {
    responder.reject("plugin " + std::string(componentName) + " not found");
    return;
  }
  const auto* handler = component->command(commandName);
  if (handler == nullptr) {
    responder.reject("Command " + commandName + " not found");
    return;
  }
  CommandCall commandCall(app_, commandName, std::move(args), responder);
  (*handler)(commandCall);
}

}  // namespace vevuru::platform
