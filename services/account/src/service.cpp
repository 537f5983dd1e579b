/*
 * Wires the account service's HTTP routes to its parts. The validation readers parse each request,
 * and the attempt limiters check it per address and client. Password hashes run on the hasher's
 * pool, and changes go through the store's commits, while plain reads query the store directly.
 * The constructor builds every part from one Options and registers the routes. The router resolves
 * bearer tokens through the store, so a Bearer route finds the caller's user id on the call.
 */
#include "account/service.hpp"

#include <iostream>

#include "account/argon2id.hpp"
#include "account/data_folder.hpp"
#include "account/request_failure.hpp"
#include "account/validation.hpp"

namespace vevuru::account {
namespace {

using Access = Router::Access;
using nlohmann::json;

// The body of a successful sign-up or sign-in: the user and both tokens of the new session.
json sessionBody(const Session& session) {
  return {{"user", toJson(session.user)},
          {"accessToken", session.tokens.accessToken},
          {"refreshToken", session.tokens.refreshToken}};
}

}  // namespace

// unknownUserHash_ is a hash that no password matches, used by sign-in for unknown addresses; the
// router's lambda looks bearer tokens up through the store, and server_ takes the member copy
// options_ rather than the argument.
AccountService::AccountService(const Options& options, const Clock& clock,
                               PasswordHasher::Hashing hashing)
    : options_(options),
      outbox_(options.dataDir / "outbox.txt"),
      store_(prepareDataFolder(options.dataDir), options, clock),
      signIns_(options.limits.hashAttempts, options.limits.attemptWindow, clock),
      registrations_(options.limits.hashAttempts, options.limits.attemptWindow, clock),
      resetRequests_(options.limits.resetRequests, options.limits.attemptWindow, clock),
      hasher_(options.limits.hashThreads, options.limits.hashWaitingPerThread, std::move(hashing)),
      unknownUserHash_(unmatchableHash()),
      router_(options.origins,
              [this](std::string_view token) { return store_.userOfAccessToken(token); }),
      server_(options_, router_) {
  // Added once every member exists, since the route lambdas capture this and reach the store,
  // hasher and limiters.
  addRoutes();
}

std::string AccountService::bind() { return server_.bind(); }

void AccountService::run() {
  server_.run();
  // The hasher's threads are joined only after the server's run has returned.
  hasher_.join();
}

void AccountService::stop() { server_.stop(); }

std::string AccountService::resetLink(const std::string& token) const {
  // Adds the token as another query parameter when the page address already has one: "/page" gives
  // "/page?reset_token=abc", "/page?lang=en" gives "/page?lang=en&reset_token=abc".
  const char separator = options_.pageUrl.find('?') == std::string::npos ? '?' : '&';
  return options_.pageUrl + separator + "reset_token=" + token;
}

void AccountService::sendResetLink(const std::string& email) {
  // Shared by the two callbacks below: the first fills it inside the commit and the second reads
  // it afterwards, so it must outlive this call.
  const auto grant = std::make_shared<std::optional<ResetGrant>>();
  // Sent from the thread of the changes, in the order they were asked for; they are few.
  store_.commitLater({[this, email, grant] { *grant = store_.createResetToken(email); },
                      [this, grant](std::exception_ptr failure) {
                        try {
                          // A failed commit arrives as the exception pointer and is logged the
                          // same way as a failed send.
                          if (failure) std::rethrow_exception(failure);
                          // When createResetToken returns no grant, no mail is sent.
                          if (*grant) outbox_.send((*grant)->email, resetLink((*grant)->token));
                        } catch (const std::exception& error) {
                          // The request was answered already; the address stays out of the log.
                          std::cerr
                              << "account-service: a reset link could not be sent: " << error.what()
                              << std::endl;
                        }
                      }});
}

void AccountService::addRoutes() {
  // Reads run in place on the connection's thread: SQLite readers never wait for the writer.
  // Changes go to the store's commits and password hashes to the hasher's pool. A request that
  // costs a hash takes its place in the hasher's queue before anything else, so that a full queue
  // refuses it at once.
  router_.add("POST", "/auth/register", Access::Public, [this](Call& call) -> Task<Reply> {
    PasswordHasher::Slot slot = hasher_.reserve();
    const Registration registration = readRegistration(call.body);
    // The limiter is keyed by both the address and the client and runs before the hash, so if
    // admit throws, no hash is computed.
    registrations_.admit(registration.email, call.client);
    // Waits on the hasher's pool in the slot reserved above; the store is written only once the
    // hash is ready.
    const std::string hash = co_await hasher_.hash(slot, registration.password);
    const Session session =
        co_await store_.commit([&] { return store_.createUser(registration, hash); });
    co_return Reply{201, sessionBody(session)};
  });
  router_.add("POST", "/auth/login", Access::Public, [this](Call& call) -> Task<Reply> {
    PasswordHasher::Slot slot = hasher_.reserve();
    const SignIn signIn = readSignIn(call.body);
    signIns_.admit(signIn.email, call.client);
    // A read outside any commit; an unknown address yields no credentials.
    const auto credentials = store_.credentials(signIn.email);
    // An unknown address is checked against unknownUserHash_, which no password matches, so it
    // costs the same hash as a known one and ends in the same error.
    const bool matches = co_await hasher_.matches(
        slot, credentials ? credentials->passwordHash : unknownUserHash_, signIn.password);
    if (!credentials || !matches) {
      throw unauthorized("invalid_credentials", "The email or password is incorrect.");
    }
    const Session session =
        co_await store_.commit([&] { return store_.openSession(credentials->userId); });
    co_return Reply{200, sessionBody(session)};
  });
  router_.add("POST", "/auth/refresh", Access::Public, [this](Call& call) -> Task<Reply> {
    const std::string token = readRefreshToken(call.body);
    const std::optional<TokenPair> tokens =
        co_await store_.commit([&] { return store_.refresh(token); });
    // No token pair from refresh is answered as an ended session with the code
    // refresh_token_reused.
    if (!tokens) throw sessionEnded("refresh_token_reused");
    co_return Reply{200,
                    {{"accessToken", tokens->accessToken}, {"refreshToken", tokens->refreshToken}}};
  });
  router_.add("POST", "/auth/logout", Access::Public, [this](Call& call) -> Task<Reply> {
    const std::string token = readRefreshToken(call.body);
    co_await store_.commit([&] { store_.closeSession(token); });
    co_return Reply{};
  });
  router_.add("GET", "/auth/me", Access::Bearer, [this](Call& call) -> Task<Reply> {
    // A read on the connection's thread; the user id comes from the router's bearer check.
    co_return Reply{200, {{"user", toJson(store_.user(call.userId))}}};
  });
  router_.add("PATCH", "/auth/me", Access::Bearer, [this](Call& call) -> Task<Reply> {
    const ProfilePatch patch = readProfilePatch(call.body);
    const User user =
        co_await store_.commit([&] { return store_.updateProfile(call.userId, patch); });
    co_return Reply{200, {{"user", toJson(user)}}};
  });
  router_.add("POST", "/auth/forgot-password", Access::Public, [this](Call& call) -> Task<Reply> {
    const std::string email = readEmail(call.body);
    // Limited before sendResetLink, so a refused request queues no commit.
    resetRequests_.admit(email, call.client);
    // Answered before the link is made, so that neither the time nor a failure of the write
    // tells whether the address has an account.
    sendResetLink(email);
    co_return Reply{};
  });
  router_.add("POST", "/auth/reset-password", Access::Public, [this](Call& call) -> Task<Reply> {
    PasswordHasher::Slot slot = hasher_.reserve();
    const PasswordReset reset = readPasswordReset(call.body);
    // The cheap check first: a bad token must not cost a password hash.
    store_.checkResetToken(reset.token);
    const std::string hash = co_await hasher_.hash(slot, reset.password);
    co_await store_.commit([&] { store_.resetPassword(reset.token, hash); });
    co_return Reply{};
  });

  router_.add("GET", "/favorites", Access::Bearer, [this](Call& call) -> Task<Reply> {
    // Lists are sent as text already built by jsonText rather than as a JSON value.
    co_return Reply::text(200, jsonText("favorites", store_.favorites(call.userId)));
  });
  router_.add("POST", "/favorites", Access::Bearer, [this](Call& call) -> Task<Reply> {
    const OpeningRef opening = readFavorite(call.body);
    const Favorite favorite =
        co_await store_.commit([&] { return store_.addFavorite(call.userId, opening); });
    co_return Reply::text(201, jsonText("favorite", favorite));
  });
  router_.add("DELETE", "/favorites/:openingId", Access::Bearer, [this](Call& call) -> Task<Reply> {
    // The path id is parsed by readBookId, so a non-numeric or out-of-range id is refused before
    // any write.
    const std::int64_t openingId = readBookId(call.pathParameter);
    co_await store_.commit([&] { store_.removeFavorite(call.userId, openingId); });
    co_return Reply{};
  });

  router_.add("GET", "/favorite-variations", Access::Bearer, [this](Call& call) -> Task<Reply> {
    co_return Reply::text(200,
                          jsonText("favoriteVariations", store_.favoriteVariations(call.userId)));
  });
  router_.add("POST", "/favorite-variations", Access::Bearer, [this](Call& call) -> Task<Reply> {
    const VariationRef variation = readFavoriteVariation(call.body);
    const FavoriteVariation favorite =
        co_await store_.commit([&] { return store_.addFavoriteVariation(call.userId, variation); });
    co_return Reply::text(201, jsonText("favoriteVariation", favorite));
  });
  router_.add(
      "DELETE", "/favorite-variations/:variationId", Access::Bearer,
      [this](Call& call) -> Task<Reply> {
        const std::int64_t variationId = readBookId(call.pathParameter);
        co_await store_.commit([&] { store_.removeFavoriteVariation(call.userId, variationId); });
        co_return Reply{};
      });

  router_.add("GET", "/custom-openings", Access::Bearer, [this](Call& call) -> Task<Reply> {
    co_return Reply::text(200, jsonText("customOpenings", store_.customOpenings(call.userId)));
  });
  router_.add("POST", "/custom-openings", Access::Bearer, [this](Call& call) -> Task<Reply> {
    const CustomLine line = readCustomLine(call.body);
    const CustomOpening opening =
        co_await store_.commit([&] { return store_.addCustomOpening(call.userId, line); });
    co_return Reply::text(201, jsonText("customOpening", opening));
  });
  router_.add("DELETE", "/custom-openings/:id", Access::Bearer, [this](Call& call) -> Task<Reply> {
    // Unlike the other removals, the path parameter goes to the store as text without being parsed
    // as a number.
    co_await store_.commit([&] { store_.removeCustomOpening(call.userId, call.pathParameter); });
    co_return Reply{};
  });
}

}  // namespace vevuru::account
