#include "platform/updater_testing/test_https_server.hpp"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vevuru::platform::updater_testing {

namespace {

// Header names are stored lower-cased so that tests can look them up without regard to case.
std::string lower(std::string text) {
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Writes body[from, to) in pieces.
bool writePieces(httplib::DataSink& sink, const std::string& body, std::size_t from, std::size_t to,
                 std::size_t pieceSize) {
  // A 150 KiB body with 64 KiB pieces goes out as 64, 64 and 22 KiB. A failed write, such as one
  // after the client has gone, stops the loop and returns false.
  for (std::size_t at = from; at < to; at += pieceSize) {
    if (!sink.write(body.data() + at, std::min(pieceSize, to - at))) return false;
  }
  return true;
}

}  // namespace

TestHttpsServer::TestHttpsServer(const std::filesystem::path& certificate,
                                 const std::filesystem::path& key)
    : server_(std::make_unique<httplib::SSLServer>(certificate.c_str(), key.c_str())) {
  if (!server_->is_valid()) throw std::runtime_error("the test server cannot load its certificate");
  // A single handler takes every GET path; the path alone selects the answer.
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    std::shared_ptr<const Answer> answer;
    {
      const std::lock_guard lock(mutex_);
      auto& headers = requests_[request.path];
      // Only the latest request's headers are kept for each path.
      headers.clear();
      for (const auto& [name, value] : request.headers) headers[lower(name)] = value;
      const auto it = answers_.find(request.path);
      if (it == answers_.end()) {
        response.status = 404;
        return;
      }
      // The shared pointer is copied while the lock is held, so the answer stays alive after
      // unlocking even if answer() replaces it during sending.
      answer = it->second;
    }
    response.status = answer->status;
    // The aliasing constructor points at the body but shares ownership of the whole Answer, so the
    // providers below keep it alive without copying the body.
    const std::shared_ptr<const std::string> body(answer, &answer->body);
    const auto pieceSize = answer->pieceSize;
    const auto& contentType = answer->contentType;
    switch (answer->send) {
      case Answer::Send::Stated:
        // The server takes a provider of length 0 for one without a length.
        if (body->empty()) {
          response.set_content("", contentType.c_str());
          break;
        }
        response.set_content_provider(
            body->size(), contentType,
            [body, pieceSize](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              // The server may resume at any offset, so writing starts there and runs to the end
              // of the body.
              return writePieces(sink, *body, offset, body->size(), pieceSize);
            });
        break;
      case Answer::Send::NoLength:
        response.set_chunked_content_provider(
            contentType, [body, pieceSize](std::size_t, httplib::DataSink& sink) {
              if (!writePieces(sink, *body, 0, body->size(), pieceSize)) return false;
              // Marks the end of the chunked body; without it the response would stay open.
              sink.done();
              return true;
            });
        break;
      case Answer::Send::Truncated:
        response.set_content_provider(
            body->size(), contentType,
            [body, pieceSize](std::size_t, std::size_t, httplib::DataSink& sink) {
              // Only the first half is written, so a 100-byte body stops after 50 bytes.
              writePieces(sink, *body, 0, body->size() / 2, pieceSize);
              return false;  // closes the connection
            });
        break;
      case Answer::Send::Longer:
        response.set_content_provider(
            body->size() - answer->extra, contentType,
            [body, pieceSize](std::size_t, std::size_t, httplib::DataSink& sink) {
              return writePieces(sink, *body, 0, body->size(), pieceSize);
            });
        break;
    }
  });
  // Binding happens before the thread starts, so url() already has the port when the constructor
  // returns.
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server cannot bind to 127.0.0.1");
  // Bound and listening already: connections wait until the thread accepts them.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

TestHttpsServer::~TestHttpsServer() {
  // The listen loop is stopped before the join, otherwise join would wait forever.
  server_->stop();
  thread_.join();
}

void TestHttpsServer::answer(const std::string& path, Answer answer) {
  const std::lock_guard lock(mutex_);
  // Replaces any earlier answer for the path; a response already being sent keeps the old one.
  answers_[path] = std::make_shared<const Answer>(std::move(answer));
}

std::string TestHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

std::map<std::string, std::string> TestHttpsServer::lastRequestHeaders(
    const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const auto it = requests_.find(path);
  // Returns a copy made under the lock, or an empty map when the path has not been requested yet.
  return it == requests_.end() ? std::map<std::string, std::string>{} : it->second;
}

}  // namespace vevuru::platform::updater_testing
