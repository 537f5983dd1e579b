/*
 * Builds the account service. The constructor opens the store in the data folder and sets up
 * per-address and per-client attempt limits. It also makes a router, whose bearer check asks the
 * store for the token's user, and an HTTP or HTTPS server that sends every path and method to that
 * router. bind must come before run, which serves until stop; bind also widens the listen queue of
 * the socket that the server's option callback recorded. addRoutes maps each API call to a store
 * operation, reading and validating its body first and limiting sign-ins and reset requests.
 */
#include "account/Service.hpp"

#include <sys/socket.h>

#include <iostream>

#include "account/RequestFailure.hpp"
#include "account/Secrets.hpp"
#include "account/Validation.hpp"

namespace vevuru::account {
namespace {

using Access = Router::Access;
using nlohmann::json;

// One worker per open connection: enough for many clients keeping their connections alive.
constexpr std::size_t kWorkerThreads = 64;
// After this many requests the library closes a kept-alive connection, which hands its worker
// back.
constexpr std::size_t kRequestsPerConnection = 1000;
constexpr std::chrono::minutes kLimitWindow{15};
// In each 15-minute window one address may be tried 20 times but one client address 500 times,
// since many users can share a client address.
constexpr std::size_t kSignInsPerAddress = 20;
constexpr std::size_t kSignInsPerClient = 500;
constexpr std::size_t kResetRequestsPerAddress = 5;
constexpr std::size_t kResetRequestsPerClient = 100;

RequestFailure tooManyAttempts() {
  return {429, "too_many_requests", "Too many attempts. Please wait a few minutes and try again."};
}

// Counts one attempt for the address and, unless that is over its limit, for the client.
void admitAttempt(RateLimiter& perAddress, RateLimiter& perClient, std::string_view email,
                  const std::string& client) {
  // The per-address count comes first and short-circuits, so an attempt refused for its address is
  // not counted against the client. Addresses are counted by emailKey, so case variants of one
  // address share a window.
  if (!perAddress.admit(emailKey(email)) || !perClient.admit(client)) throw tooManyAttempts();
}

json sessionBody(const Session& session) {
  return {{"user", toJson(session.user)},
          {"accessToken", session.tokens.accessToken},
          {"refreshToken", session.tokens.refreshToken}};
}

std::unique_ptr<httplib::Server> makeServer(const Options& options) {
  std::unique_ptr<httplib::Server> server;
  // With TLS options it serves HTTPS with the given certificate and key, otherwise plain HTTP; a
  // server that reports itself invalid stops the start with std::runtime_error.
  if (options.tls) {
    server = std::make_unique<httplib::SSLServer>(options.tls->certificate.c_str(),
                                                  options.tls->privateKey.c_str());
  } else {
    server = std::make_unique<httplib::Server>();
  }
  if (!server->is_valid()) {
    throw std::runtime_error("cannot use the TLS certificate " + options.tls->certificate.string() +
                             " with its key");
  }
  return server;
}

}  // namespace

AccountService::AccountService(const Options& options)
    : options_(options),
      store_(
          (std::filesystem::create_directories(options.dataDir), options.dataDir / "accounts.db"),
          options.accessTokenLifetime),
      outbox_(options.dataDir / "outbox.txt"),
      signInsPerAddress_(kSignInsPerAddress, kLimitWindow),
      signInsPerClient_(kSignInsPerClient, kLimitWindow),
      resetRequestsPerAddress_(kResetRequestsPerAddress, kLimitWindow),
      resetRequestsPerClient_(kResetRequestsPerClient, kLimitWindow),
      router_(options.origins,
              [this](std::string_view token) { return store_.userOfAccessToken(token); }),
      server_(makeServer(options)) {
  addRoutes();
  server_->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // The library itself refuses larger bodies with 413 before the router sees them;
  // completeLibraryError then gives that refusal its JSON body.
  server_->set_payload_max_length(kMaxBodyBytes);
  server_->set_keep_alive_max_count(kRequestsPerConnection);
  // The library's default adds SO_REUSEPORT, with which a second service would share the port
  // unnoticed; a taken port must fail the start instead.
  server_->set_socket_options([this](int socket) {
    const int yes = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    // The socket is kept so that bind can call listen on it again with a wider queue.
    listeningSocket_ = socket;
  });
  const auto serve = [this](const httplib::Request& request, httplib::Response& response) {
    router_.serve(request, response);
  };
  // The router answers every path and method itself, unknown ones with 404 or 405.
  server_->Get(".*", serve);
  server_->Post(".*", serve);
  server_->Put(".*", serve);
  server_->Patch(".*", serve);
  server_->Delete(".*", serve);
  server_->Options(".*", serve);
  // Refusals the library makes before routing (too large, unreadable) get their JSON body and CORS
  // grant here.
  server_->set_error_handler([this](const httplib::Request& request, httplib::Response& response) {
    router_.completeLibraryError(request, response);
  });
  // Paths only: queries, headers and bodies (where tokens and passwords travel) stay out.
  server_->set_logger([](const httplib::Request& request, const httplib::Response& response) {
    // One write per line, so that lines of concurrent requests do not interleave.
    std::cerr << (request.method + " " + request.path + " " + std::to_string(response.status) +
                  "\n");
  });
}

std::string AccountService::bind() {
  // Port 0 asks the system for a free port and gives its number; otherwise a successful bind gives
  // the configured port and a failed one -1.
  const int port = options_.port == 0 ? server_->bind_to_any_port(options_.host)
                   : server_->bind_to_port(options_.host, options_.port) ? options_.port
                                                                         : -1;
  if (port < 0) {
    throw std::runtime_error("cannot listen on " + options_.host + ":" +
                             std::to_string(options_.port));
  }
  // The library listens with a backlog of 5: a burst of new connections would see SYNs dropped
  // and wait a second or more for the retry. Listening again only widens the queue.
  ::listen(listeningSocket_, SOMAXCONN);
  return std::string(options_.tls ? "https" : "http") + "://" + options_.host + ":" +
         std::to_string(port);
}

// Blocks in the library's accept loop until stop() is called from another thread.
void AccountService::run() { server_->listen_after_bind(); }

void AccountService::stop() { server_->stop(); }

std::string AccountService::resetLink(const std::string& token) const {
  // The token is appended as one more query parameter: a page URL without '?' gets
  // "?reset_token=", and one that already has a query gets "&reset_token=".
  const char separator = options_.pageUrl.find('?') == std::string::npos ? '?' : '&';
  return options_.pageUrl + separator + "reset_token=" + token;
}

void AccountService::addRoutes() {
  router_.add("POST", "/auth/register", Access::Public, [this](Call& call) {
    // The body is validated before the costly password hash, so malformed registrations cost no
    // hash.
    const Registration registration = readRegistration(call.body);
    return Reply{201,
                 sessionBody(store_.createUser(registration, hashPassword(registration.password)))};
  });
  router_.add("POST", "/auth/login", Access::Public, [this](Call& call) {
    const SignIn signIn = readSignIn(call.body);
    // The limit is counted before the lookup and the hash, so refused attempts cost neither.
    admitAttempt(signInsPerAddress_, signInsPerClient_, signIn.email, call.request.remote_addr);
    // An unknown address costs as much time as a wrong password, so timing tells neither apart.
    static const std::string kNoOnesHash = hashPassword(randomToken());
    const auto credentials = store_.credentials(signIn.email);
    const bool matches =
        passwordMatches(credentials ? credentials->passwordHash : kNoOnesHash, signIn.password);
    // An unknown address and a wrong password get the same code and sentence.
    if (!credentials || !matches) {
      throw unauthorized("invalid_credentials", "The email or password is incorrect.");
    }
    return Reply{200, sessionBody(store_.openSession(credentials->userId))};
  });
  router_.add("POST", "/auth/refresh", Access::Public, [this](Call& call) {
    // The answer holds only the new token pair, not the user.
    const TokenPair tokens = store_.refresh(readRefreshToken(call.body));
    return Reply{200, {{"accessToken", tokens.accessToken}, {"refreshToken", tokens.refreshToken}}};
  });
  router_.add("POST", "/auth/logout", Access::Public, [this](Call& call) {
    // Needs no bearer token: the refresh token in the body names the session to close.
    store_.closeSession(readRefreshToken(call.body));
    return Reply{};
  });
  router_.add("GET", "/auth/me", Access::Bearer, [this](Call& call) {
    return Reply{200, {{"user", toJson(store_.user(call.userId))}}};
  });
  router_.add("PATCH", "/auth/me", Access::Bearer, [this](Call& call) {
    const User user = store_.updateProfile(call.userId, readProfilePatch(call.body));
    return Reply{200, {{"user", toJson(user)}}};
  });
  router_.add("POST", "/auth/forgot-password", Access::Public, [this](Call& call) {
    const std::string email = readEmail(call.body);
    admitAttempt(resetRequestsPerAddress_, resetRequestsPerClient_, email,
                 call.request.remote_addr);
    // The answer is 204 whether or not the address has an account, so it does not reveal which
    // addresses exist; only a granted token is sent, to the grant's address.
    if (const auto grant = store_.createResetToken(email)) {
      outbox_.send(grant->email, resetLink(grant->token));
    }
    return Reply{};
  });
  router_.add("POST", "/auth/reset-password", Access::Public, [this](Call& call) {
    const PasswordReset reset = readPasswordReset(call.body);
    // The cheap check first: a bad token must not cost a password hash.
    store_.checkResetToken(reset.token);
    store_.resetPassword(reset.token, hashPassword(reset.password));
    return Reply{};
  });

  router_.add("GET", "/favorites", Access::Bearer, [this](Call& call) {
    return Reply{200, {{"favorites", toJson(store_.favorites(call.userId))}}};
  });
  router_.add("POST", "/favorites", Access::Bearer, [this](Call& call) {
    return Reply{201,
                 {{"favorite", toJson(store_.addFavorite(call.userId, readFavorite(call.body)))}}};
  });
  router_.add("DELETE", "/favorites/:openingId", Access::Bearer, [this](Call& call) {
    // readBookId refuses a segment that is not decimal digits with 400 before the store is asked.
    store_.removeFavorite(call.userId, readBookId(call.pathParameter));
    return Reply{};
  });

  router_.add("GET", "/favorite-variations", Access::Bearer, [this](Call& call) {
    return Reply{200, {{"favoriteVariations", toJson(store_.favoriteVariations(call.userId))}}};
  });
  router_.add("POST", "/favorite-variations", Access::Bearer, [this](Call& call) {
    const FavoriteVariation favorite =
        store_.addFavoriteVariation(call.userId, readFavoriteVariation(call.body));
    return Reply{201, {{"favoriteVariation", toJson(favorite)}}};
  });
  router_.add("DELETE", "/favorite-variations/:variationId", Access::Bearer, [this](Call& call) {
    store_.removeFavoriteVariation(call.userId, readBookId(call.pathParameter));
    return Reply{};
  });

  router_.add("GET", "/custom-openings", Access::Bearer, [this](Call& call) {
    return Reply{200, {{"customOpenings", toJson(store_.customOpenings(call.userId))}}};
  });
  router_.add("POST", "/custom-openings", Access::Bearer, [this](Call& call) {
    const CustomOpening opening = store_.addCustomOpening(call.userId, readCustomLine(call.body));
    return Reply{201, {{"customOpening", toJson(opening)}}};
  });
  router_.add("DELETE", "/custom-openings/:id", Access::Bearer, [this](Call& call) {
    // The segment goes to the store as it stands, without the readBookId check of the book-id
    // routes, together with the bearer's user id.
    store_.removeCustomOpening(call.userId, call.pathParameter);
    return Reply{};
  });
}

}  // namespace vevuru::account
