/*
 * Reads the service's outbox and log files as text and splits them into lines. mailed polls the
 * outbox through eventually until it holds enough lines, and resetTokenOf cuts the token out of
 * one such line.
 */
#include "outbox.hpp"

#include <fstream>
#include <sstream>

#include "patience.hpp"

namespace vevuru::account::testing {

std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> list;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) list.push_back(line);
  return list;
}

std::vector<std::string> mailed(const std::filesystem::path& outbox, std::size_t count) {
  std::vector<std::string> messages;
  // The lambda reassigns messages on every poll, so when the wait gives up short of count, the
  // lines from the last read are still returned.
  eventually([&] { return (messages = lines(readFile(outbox))).size() >= count; });
  return messages;
}

std::string resetTokenOf(const std::string& message) {
  constexpr std::string_view kParameter = "reset_token=";
  // Keeps everything after the first "reset_token=", so the token is taken to run to the end of
  // the line.
  return message.substr(message.find(kParameter) + kParameter.size());
}

}  // namespace vevuru::account::testing
