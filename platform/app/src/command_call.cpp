/*
 * Turns a named command argument into a Channel. The argument must be a JSON string that
 * parseChannelReference accepts, and the resulting id is bound to the application's channel set;
 * anything else throws std::invalid_argument.
 */
#include "platform/app/command_call.hpp"

#include <stdexcept>

#include "platform/app/application.hpp"
#include "platform/app/channel_component.hpp"

namespace vevuru::platform {

Channel CommandCall::channel(std::string_view argument) const {
  const auto it = args_.find(argument);
  const auto id = it != args_.end() && it->is_string()
                      ? parseChannelReference(it->get_ref<const std::string&>())
                      : std::nullopt;
  if (!id) throw std::invalid_argument("argument " + std::string(argument) + " is no channel");
  return Channel(app_.channels(), *id);
}

}  // namespace vevuru::platform
