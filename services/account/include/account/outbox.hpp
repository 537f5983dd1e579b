// The development stand-in for mail: each message is one line "<address> <link>" appended to a
// file and flushed to disk before the request that sent it is answered. No mail leaves the machine.
#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

namespace vevuru::account {

class Outbox {
 public:
  explicit Outbox(std::filesystem::path file) : file_(std::move(file)) {}
  void send(std::string_view address, std::string_view link);

 private:
  std::filesystem::path file_;
  std::mutex mutex_;
};

}  // namespace vevuru::account
