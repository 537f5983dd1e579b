#include "platform/secrets/secrets_component.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace vevuru::platform::secrets {

namespace {

// The page's storage key for the refresh token, kept as the value of the schema's one attribute.
constexpr const char* kRefreshTokenKey = "diduvirazir.refresh";
constexpr const char* kKeyAttribute = "key";
constexpr const char* kItemLabel = "Vevuru Chess sign-in";

const SecretSchema* sessionSchema() {
  static const SecretSchema schema = [] {
    SecretSchema built{};  // no flags; the attribute list ends at the first unnamed entry
    built.name = "com.diduvirazir.app.Session";
    built.attributes[0] = {kKeyAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING};
    return built;
  }();
  return &schema;
}

// Throws with the Secret Service's own message when a call failed.
void check(GError* error, const char* what) {
  if (error == nullptr) return;
  std::string message = std::string(what) + ": " + error->message;
  g_error_free(error);
  throw std::runtime_error(message);
}

nlohmann::json lookUp() {
  GError* error = nullptr;
  gchar* token = secret_password_lookup_sync(sessionSchema(), nullptr, &error, kKeyAttribute,
                                             kRefreshTokenKey, nullptr);
  check(error, "the refresh token could not be read from the Secret Service");
  if (token == nullptr) return nullptr;
  nlohmann::json value = std::string(token);
  secret_password_free(token);
  return value;
}

void store(const std::string& token) {
  GError* error = nullptr;
  secret_password_store_sync(sessionSchema(), SECRET_COLLECTION_DEFAULT, kItemLabel, token.c_str(),
                             nullptr, &error, kKeyAttribute, kRefreshTokenKey, nullptr);
  check(error, "the refresh token could not be stored in the Secret Service");
}

void clear() {
  GError* error = nullptr;
  secret_password_clear_sync(sessionSchema(), nullptr, &error, kKeyAttribute, kRefreshTokenKey,
                             nullptr);
  check(error, "the refresh token could not be removed from the Secret Service");
}

// The work of one call, read strictly from its arguments; throws std::invalid_argument for
// anything but the three forms above. Error texts never carry the token.
std::function<nlohmann::json()> readRequest(const nlohmann::json& args) {
  const auto refuse = [] {
    return std::invalid_argument(
        R"(refresh_token takes {"action": "get"}, {"action": "set", "token": <text>} or )"
        R"({"action": "remove"})");
  };
  if (!args.is_object() || !args.contains("action") || !args["action"].is_string()) throw refuse();
  const auto& action = args["action"].get_ref<const std::string&>();
  if ((action == "get" || action == "remove") && args.size() == 1) {
    if (action == "get") return lookUp;
    return [] {
      clear();
      return nlohmann::json(nullptr);
    };
  }
  if (action == "set" && args.size() == 2 && args.contains("token") && args["token"].is_string() &&
      !args["token"].get_ref<const std::string&>().empty()) {
    return [token = args["token"].get<std::string>()] {
      store(token);
      return nlohmann::json(nullptr);
    };
  }
  throw refuse();
}

class SecretsComponent final : public Component {
 public:
  SecretsComponent() : Component("secrets"), worker_([this](std::stop_token stop) { work(stop); }) {
    define("refresh_token", [this](CommandCall& call) {
      std::function<nlohmann::json()> request;
      try {
        request = readRequest(call.args());
      } catch (const std::invalid_argument& refusal) {
        call.reject(refusal.what());
        return;
      }
      enqueue([request = std::move(request), responder = call.responder()] {
        try {
          responder.resolve(request());
        } catch (const std::exception& failure) {
          responder.reject(failure.what());
        }
      });
    });
  }

  ~SecretsComponent() override {
    {
      // Under the lock, so that the worker cannot miss the request between its check and its wait.
      std::lock_guard lock(mutex_);
      worker_.request_stop();
    }
    ready_.notify_all();
  }

 private:
  void enqueue(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }

  // Carries out the calls in arrival order; calls still queued at the end are finished first.
  void work(std::stop_token stop) {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return stop.stop_requested() || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::jthread worker_;  // last: it starts once the queue exists and is joined before it goes
};

}  // namespace

std::shared_ptr<Component> createSecretsComponent() { return std::make_shared<SecretsComponent>(); }

}  // namespace vevuru::platform::secrets
