/*
 * Turns each JSON message from the page into a call on a component's command, or into a rejection
 * through the same Responder. receive parses the message and requires a string "cmd". It checks
 * admission with refusal(), then splits the name "plugin:<component>|<command>" and looks up the
 * component and then its handler. Every failed step rejects and returns at once, so a handler runs
 * only after all checks pass.
 */
#include "platform/app/CommandBridge.hpp"

#include "platform/app/Application.hpp"
#include "platform/app/ChannelComponent.hpp"
#include "platform/app/PrivateOrigin.hpp"

namespace vevuru::platform {

namespace {

constexpr std::string_view kComponentPrefix = "plugin:";

}  // namespace

std::optional<std::string> CommandBridge::refusal(const Call& call) const {
  // The bridge's own channel-data fetch carries nothing but replies the page is owed.
  if (call.command == ChannelComponent::kFetchCommand) return std::nullopt;
  // Only the shell's own page may reach native code.
  if (!isOnPrivateOrigin(call.pageAddress))
    return "Command " + call.command + " not allowed by ACL";
  return std::nullopt;
}

void CommandBridge::receive(IncomingMessage message) {
  const Responder responder(app_.runtime(), std::move(message.reply));

  // With exceptions off, malformed JSON gives a discarded value, which is no object and so is
  // rejected just below.
  nlohmann::json parsed = nlohmann::json::parse(message.json, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("cmd") || !parsed["cmd"].is_string()) {
    responder.reject("invalid command message");
    return;
  }
  Call call{parsed["cmd"].get<std::string>(), std::move(message.pageAddress),
            std::move(message.windowLabel)};
  // A missing payload reaches the handler as an empty object; a present payload is moved on as it
  // stands, whatever its type.
  nlohmann::json args = parsed.contains("payload") ? std::move(parsed["payload"]) : nlohmann::json::object();

  if (const auto refused = refusal(call)) {
    responder.reject(*refused);
    return;
  }

  // The application declares no commands of its own: everything belongs to a component.
  const std::string_view name = call.command;
  // For "plugin:process|restart" the component is "process" and the command "restart". The first
  // bar is the one used, so any later bar stays in the command name.
  const auto bar = name.find('|');
  if (!name.starts_with(kComponentPrefix) || bar == std::string_view::npos) {
    responder.reject("Command " + call.command + " not found");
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
