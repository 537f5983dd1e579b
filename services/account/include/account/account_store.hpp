// Users, sessions and their saved openings in one SQLite file. Thread-safe: reads run on
// connections of their own, beside the changes, which are made one at a time on one connection
// through commit(): a change that gave its result is on disk. Each group of changes also removes
// some of what can no longer be used, a few rows for each change in it.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/access_cache.hpp"
#include "account/clock.hpp"
#include "account/commit_queue.hpp"
#include "account/database.hpp"
#include "account/options.hpp"
#include "account/rate_limiter.hpp"
#include "account/records.hpp"
#include "account/validation.hpp"

namespace vevuru::account {

struct TokenPair {
  std::string accessToken;
  std::string refreshToken;
};

struct Session {
  User user;
  TokenPair tokens;
};

struct Credentials {
  std::string userId;
  std::string passwordHash;
};

// A fresh password-reset token and the address it goes to.
struct ResetGrant {
  std::string email;
  std::string token;
};

class AccountStore {
 public:
  // Takes the token lifetimes, the refresh grace and the limits of sessions and lists from
  // `options`. Every time it writes, and every expiry it checks, is read from `clock`.
  AccountStore(const std::filesystem::path& file, const Options& options, const Clock& clock);

  // Runs `change`, a call of the changes below, in the next group of changes; gives its result,
  // or throws what it threw, once the group is on disk.
  template <HandedOverWork Change>
  Task<std::invoke_result_t<Change>> commit(Change change) {
    return commits_.run(std::move(change));
  }
  // The same for a change that no one waits for.
  void commitLater(CommitQueue::Change change) { commits_.queue(std::move(change)); }

  // Reads, on a connection of their own.
  std::optional<Credentials> credentials(std::string_view email);
  // The user whose live access token this is; 401 otherwise. Its pair counts as used from now.
  std::string userOfAccessToken(std::string_view accessToken);
  User user(const std::string& userId);
  // Fails with 400 "invalid_reset_token" unless the token is unused and unexpired.
  void checkResetToken(std::string_view token);
  std::vector<Favorite> favorites(const std::string& userId);
  std::vector<FavoriteVariation> favoriteVariations(const std::string& userId);
  std::vector<CustomOpening> customOpenings(const std::string& userId);

  // Changes, called only inside commit() or commitLater().
  // Fails with 409 "email_taken" when the address is in use.
  Session createUser(const Registration& registration, const std::string& passwordHash);
  Session openSession(const std::string& userId);
  // Spends the refresh token for a new pair. A token spent before ends its whole session and
  // gives nothing, unless it comes back within the grace after its rotation while neither token
  // of the pair it was spent for has been used: the answer that carried that pair was lost, the
  // pair dies and a new one takes its place. Fails with 429 "too_many_refreshes" when the
  // session is past its refreshes in this access-token lifetime.
  std::optional<TokenPair> refresh(std::string_view refreshToken);
  // Ends the session of the token; an unknown token changes nothing.
  void closeSession(std::string_view refreshToken);
  User updateProfile(const std::string& userId, const ProfilePatch& patch);
  // Nothing when no account has this address.
  std::optional<ResetGrant> createResetToken(std::string_view email);
  // Sets the password, spends the token and ends every session of the user.
  void resetPassword(std::string_view token, const std::string& passwordHash);
  // An add fails with 409 "list_full" when its list holds as many entries as it may.
  // Adding an opening that is already a favourite gives the existing entry.
  Favorite addFavorite(const std::string& userId, const OpeningRef& opening);
  void removeFavorite(const std::string& userId, std::int64_t openingId);
  // Also makes the variation's opening a favourite when it is not one yet.
  FavoriteVariation addFavoriteVariation(const std::string& userId, const VariationRef& variation);
  void removeFavoriteVariation(const std::string& userId, std::int64_t variationId);
  CustomOpening addCustomOpening(const std::string& userId, const CustomLine& line);
  void removeCustomOpening(const std::string& userId, std::string_view id);

 private:
  TokenPair issueTokens(const std::string& sessionId, Millis now);
  // Marks the refresh token (by its digest) spent for the pair whose refresh token has the
  // digest `successor`.
  void spend(const std::string& digest, const std::string& successor, Millis now);
  // Kills the pair of the refresh token with this digest: its refresh token counts as spent and
  // its access token is dropped.
  void killPair(const std::string& digest, Millis now);
  // A new session of the user with its first token pair.
  Session startSession(const std::string& userId, Millis now);
  // Revokes the session and drops its access tokens.
  void endSession(const std::string& sessionId, Millis now);
  // Removes up to `most` rows of what can no longer be used.
  void removeUnusable(std::int64_t most);
  // Fails with 409 "list_full" and `sentence` when the list that `count` counts of the user (?1)
  // holds `most` entries or more.
  void refuseWhenFull(std::string_view count, const std::string& userId, std::size_t most,
                      const char* sentence);
  static User readUser(Database& db, const std::string& userId);
  std::optional<Favorite> findFavorite(const std::string& userId, std::int64_t openingId);
  Favorite insertFavorite(const std::string& userId, const OpeningRef& opening, Millis now);
  // Runs a DELETE of one of the user's entries (?1 the user, ?2 the key); 404 when none matched.
  void removeOne(std::string_view deletion, const std::string& userId, const SqlValue& key,
                 const char* missing);
  // Reads one of the user's lists in its order: `query` takes the user as ?1, `readItem` a row.
  template <class Item, class ReadItem>
  std::vector<Item> userList(std::string_view query, const std::string& userId, ReadItem readItem);

  Database db_;  // the one connection that writes, used by commits_ only
  ReadConnections readers_;
  AccessCache access_;
  // Set by a change that revoked access, in the group being committed.
  bool revoking_ = false;
  std::chrono::milliseconds accessTokenLifetime_;
  std::chrono::milliseconds refreshGrace_;
  ListLimits lists_;
  const Clock& clock_;
  // The refreshes of each session, by its id.
  RateLimiter refreshes_;
  CommitQueue commits_;  // last: it makes what is queued before the rest goes
};

}  // namespace vevuru::account
