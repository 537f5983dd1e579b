#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace vevuru::platform::updater_testing {

// What the server answers on one path. The sending modes other than Stated are faults that
// only a scripted server makes.
struct Answer {
  enum class Send {
    Stated,     // the body with its Content-Length
    NoLength,   // the body in chunks, without a Content-Length
    Truncated,  // states the body's length, sends half of it and closes the connection
    Longer,     // states the body's length less `extra` bytes, then sends the whole body
  };
  int status = 200;
  std::string body;
  std::string contentType = "application/octet-stream";
  Send send = Send::Stated;
  std::size_t extra = 0;
  std::size_t pieceSize = 64 * 1024;  // the body goes out in pieces of this size
};

// An HTTPS server on 127.0.0.1 (a free port) with a certificate and key of the test's choice,
// started by the constructor and stopped by the destructor.
class TestHttpsServer {
 public:
  TestHttpsServer(const std::filesystem::path& certificate, const std::filesystem::path& key);
  ~TestHttpsServer();
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  void answer(const std::string& path, Answer answer);
  std::string url(const std::string& path) const;  // "https://127.0.0.1:<port><path>"
  // The headers of the last request to the path (names in lower case).
  std::map<std::string, std::string> lastRequestHeaders(const std::string& path) const;

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Answer>>
      answers_;  // shared: large bodies stay single
  std::map<std::string, std::map<std::string, std::string>> requests_;
};

}  // namespace vevuru::platform::updater_testing
