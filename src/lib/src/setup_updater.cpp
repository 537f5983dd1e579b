/*
 * Registers the updater component on the application; run.cpp hands this to the builder as its
 * setup step.
 */
#include "chess_vevuru_lib/setup_updater.hpp"

#include "platform/updater/updater_component.hpp"

namespace vevuru::chess_vevuru_lib {

void setup_updater(platform::Application& app) {
  app.registerComponent(platform::updater::createUpdaterComponent());
}

}  // namespace vevuru::chess_vevuru_lib
