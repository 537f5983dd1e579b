/*
 * Checks admissionRefusal, which takes a command, the address of the calling page and a window
 * label, and returns nothing to admit the call or the refusal text to send back.
 */
#include <gtest/gtest.h>

#include "platform/app/CommandAdmission.hpp"

namespace vevuru::platform {
namespace {

TEST(CommandAdmission, AdmitsOnlyCallsFromThePrivateOrigin) {
  const struct {
    std::string_view command;
    std::string_view page;
    std::optional<std::string> refusal;
  } cases[] = {
      {"plugin:process|restart", "vevuru://localhost/index.html", std::nullopt},
      {"plugin:process|restart", "vevuru://localhost", std::nullopt},
      {"plugin:tray|new", "vevuru://localhost/?x=1", std::nullopt},
      {"plugin:process|restart", "https://example.org/index.html",
       "Command plugin:process|restart not allowed by ACL"},
      {"plugin:process|restart", "vevuru://localhost.example.org/",
       "Command plugin:process|restart not allowed by ACL"},
      {"plugin:process|restart", "", "Command plugin:process|restart not allowed by ACL"},
      {"nope", "https://example.org/", "Command nope not allowed by ACL"},
      // The bridge's own channel-data fetch serves the shell's page alone.
      {"plugin:__channel__|fetch", "vevuru://localhost/index.html", std::nullopt},
      {"plugin:__channel__|fetch", "https://example.org/",
       "Command plugin:__channel__|fetch not allowed by ACL"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(admissionRefusal({c.command, c.page, "main"}), c.refusal)
        << c.command << " from " << c.page;
  }
}

}  // namespace
}  // namespace vevuru::platform
