// Users, sessions and their saved openings in one SQLite file. Every call is one transaction, so
// a call that returned is on disk. Thread-safe: changes are made one at a time on one connection;
// reads run beside them on connections of their own.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "account/database.hpp"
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
  AccountStore(const std::filesystem::path& file, std::chrono::seconds accessTokenLifetime,
               std::chrono::seconds refreshGrace);

  // Fails with 409 "email_taken" when the address is in use.
  Session createUser(const Registration& registration, const std::string& passwordHash);
  std::optional<Credentials> credentials(std::string_view email);
  Session openSession(const std::string& userId);
  // Spends the refresh token for a new pair. A token spent before revokes its whole session,
  // unless it comes back within the grace after its rotation while the pair it was spent for is
  // still unused: the answer that carried that pair was lost, and a new pair takes its place.
  TokenPair refresh(std::string_view refreshToken);
  // Ends the session of the token; an unknown token changes nothing.
  void closeSession(std::string_view refreshToken);
  // The user whose live access token this is; 401 otherwise.
  std::string userOfAccessToken(std::string_view accessToken);

  User user(const std::string& userId);
  User updateProfile(const std::string& userId, const ProfilePatch& patch);

  // Nothing when no account has this address.
  std::optional<ResetGrant> createResetToken(std::string_view email);
  // Fails with 400 "invalid_reset_token" unless the token is unused and unexpired.
  void checkResetToken(std::string_view token);
  // Sets the password, spends the token and ends every session of the user.
  void resetPassword(std::string_view token, const std::string& passwordHash);

  std::vector<Favorite> favorites(const std::string& userId);
  // Adding an opening that is already a favourite gives the existing entry.
  Favorite addFavorite(const std::string& userId, const OpeningRef& opening);
  void removeFavorite(const std::string& userId, std::int64_t openingId);

  std::vector<FavoriteVariation> favoriteVariations(const std::string& userId);
  // Also makes the variation's opening a favourite when it is not one yet.
  FavoriteVariation addFavoriteVariation(const std::string& userId, const VariationRef& variation);
  void removeFavoriteVariation(const std::string& userId, std::int64_t variationId);

  std::vector<CustomOpening> customOpenings(const std::string& userId);
  CustomOpening addCustomOpening(const std::string& userId, const CustomLine& line);
  void removeCustomOpening(const std::string& userId, std::string_view id);

 private:
  TokenPair issueTokens(const std::string& sessionId, Millis now);
  // Marks the refresh token (by its digest) spent for the pair whose refresh token has the
  // digest `successor`.
  void spend(const std::string& digest, const std::string& successor, Millis now);
  // A new session of the user with its first token pair.
  Session startSession(const std::string& userId, Millis now);
  // Revokes the session and drops its access tokens.
  void endSession(const std::string& sessionId, Millis now);
  static User readUser(Database& db, const std::string& userId);
  std::optional<Favorite> findFavorite(const std::string& userId, std::int64_t openingId);
  Favorite insertFavorite(const std::string& userId, const OpeningRef& opening, Millis now);
  // Runs a DELETE of one of the user's entries (?1 the user, ?2 the key); 404 when none matched.
  void removeOne(std::string_view deletion, const std::string& userId, const SqlValue& key,
                 const char* missing);
  // Reads one of the user's lists in its order: `query` takes the user as ?1, `readItem` a row.
  template <class Item, class ReadItem>
  std::vector<Item> userList(std::string_view query, const std::string& userId, ReadItem readItem);

  std::mutex writeMutex_;
  Database db_;  // the one connection that writes
  ReadConnections readers_;
  std::chrono::milliseconds accessTokenLifetime_;
  std::chrono::milliseconds refreshGrace_;
};

}  // namespace vevuru::account
