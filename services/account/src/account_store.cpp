/*
 * Keeps accounts, sessions, token pairs, reset links and per-user favourite lists in a database,
 * writing through db_ and reading through leased reader connections. Tokens are stored only as
 * digests; each refresh rotates the pair, and spent refresh tokens stay so that a copy offered
 * again ends its session. Methods that revoke tokens set revoking_, and the commit group's ended
 * hook clears it and tells the access cache. The tidy hook removes a few unusable rows for each
 * committed change. Per-user lists are capped, and adding an existing favourite returns the stored
 * one.
 */
#include "account/account_store.hpp"

#include <array>
#include <utility>

#include "account/request_failure.hpp"
#include "account/secrets.hpp"
#include "schema.hpp"

namespace vevuru::account {
namespace {

// 30 days in milliseconds: 30 × 24 × 3,600,000 = 2,592,000,000.
constexpr Millis kRefreshTokenLifetime = 30LL * 24 * 60 * 60 * 1000;
// One hour in milliseconds: 3,600,000.
constexpr Millis kResetTokenLifetime = 60LL * 60 * 1000;
// The user of an unexpired reset token (?1 its digest, ?2 the time now); a used one is removed.
constexpr std::string_view kLiveResetToken =
    "SELECT user_id FROM reset_tokens WHERE digest = ?1 AND expires_at > ?2";

// A change leaves at most two rows that will one day be of no use: a pair of tokens (a session
// goes with its last refresh token). Removing twice that many keeps ahead of them, and adds to a
// group only a few rows of work for each change in it, however much is waiting.
constexpr std::int64_t kRemovedPerChange = 4;
// What can no longer be used, each kind found by its index (?1 the time now, ?2 how many at
// most): expired tokens, the refresh tokens of ended sessions (whose access tokens went as they
// ended) and expired reset links. A spent refresh token is kept until it expires or its session
// ends: until then, a copy of it offered again ends the session.
constexpr std::array<std::string_view, 4> kUnusable = {
    "DELETE FROM access_tokens WHERE rowid IN "
    "(SELECT rowid FROM access_tokens WHERE expires_at <= ?1 LIMIT ?2)",
    "DELETE FROM refresh_tokens WHERE rowid IN "
    "(SELECT rowid FROM refresh_tokens WHERE expires_at <= ?1 LIMIT ?2)",
    "DELETE FROM refresh_tokens WHERE rowid IN (SELECT r.rowid FROM sessions s "
    "JOIN refresh_tokens r ON r.session_id = s.id WHERE s.revoked_at <= ?1 LIMIT ?2)",
    "DELETE FROM reset_tokens WHERE rowid IN "
    "(SELECT rowid FROM reset_tokens WHERE expires_at <= ?1 LIMIT ?2)",
};

RequestFailure invalidResetToken() {
  return invalidInput("invalid_reset_token", "This reset link is invalid or has expired.");
}

// Move lists are stored as a JSON array of strings, such as ["e4","e5"]; movesFromText throws when
// the stored text is not such an array.
std::string movesText(const std::vector<std::string>& moves) {
  return nlohmann::json(moves).dump();
}

std::vector<std::string> movesFromText(const std::string& text) {
  return nlohmann::json::parse(text).get<std::vector<std::string>>();
}

}  // namespace

AccountStore::AccountStore(const std::filesystem::path& file, const Options& options,
                           const Clock& clock)
    : db_(file),
      readers_(file),
      accessTokenLifetime_(options.accessTokenLifetime),
      refreshGrace_(options.refreshGrace),
      lists_(options.limits.lists),
      clock_(clock),
      refreshes_(options.limits.refreshesPerAccessLifetime, options.accessTokenLifetime, clock),
      commits_(db_, {.tidy =
                         [this](std::size_t changes) {
                           // A group of 3 changes lets removeUnusable delete up to 12 rows, spread
                           // over the kinds in kUnusable order.
                           removeUnusable(static_cast<std::int64_t>(changes) * kRemovedPerChange);
                         },
                     .ended =
                         [this] {
                           // std::exchange reads and clears the flag in one step, so the cache
                           // hears once per group however many methods revoked in it.
                           if (std::exchange(revoking_, false)) access_.revoked();
                         }}) {
  // Runs after every member is built, before any method touches the tables.
  migrate(db_);
}

// Only digests reach the database; the raw pair is returned once. The access row keeps its refresh
// token's digest as pair_digest, which userOfAccessToken uses to mark the pair used and killPair
// uses to delete the access token.
TokenPair AccountStore::issueTokens(const std::string& sessionId, Millis now) {
  TokenPair tokens{randomToken(), randomToken()};
  const std::string pair = tokenDigest(tokens.refreshToken);
  db_.prepare(
         "INSERT INTO access_tokens (digest, session_id, expires_at, pair_digest) "
         "VALUES (?1, ?2, ?3, ?4)")
      .bind(tokenDigest(tokens.accessToken), sessionId, now + accessTokenLifetime_.count(), pair)
      .run();
  db_.prepare("INSERT INTO refresh_tokens (digest, session_id, expires_at) VALUES (?1, ?2, ?3)")
      .bind(pair, sessionId, now + kRefreshTokenLifetime)
      .run();
  return tokens;
}

// The session row comes first so the tokens can name it; the user is read back on the writer and a
// missing user throws unauthorized.
Session AccountStore::startSession(const std::string& userId, Millis now) {
  const std::string sessionId = randomId();
  db_.prepare("INSERT INTO sessions (id, user_id, created_at) VALUES (?1, ?2, ?3)")
      .bind(sessionId, userId, now)
      .run();
  return {readUser(db_, userId), issueTokens(sessionId, now)};
}

// Spends the budget across the removals in order: with most 4 and 3 expired access tokens deleted,
// 1 remains for expired refresh tokens, and once it reaches 0 the later kinds wait for another
// commit.
void AccountStore::removeUnusable(std::int64_t most) {
  const Millis now = clock_.now();
  for (const std::string_view removal : kUnusable) {
    if (most <= 0) return;
    db_.prepare(removal).bind(now, most).run();
    most -= db_.changes();
  }
}

// A session already revoked keeps its first revoked_at. Its access tokens go at once, while its
// refresh tokens are left for the ended-session removal in kUnusable.
void AccountStore::endSession(const std::string& sessionId, Millis now) {
  db_.prepare("UPDATE sessions SET revoked_at = ?2 WHERE id = ?1 AND revoked_at IS NULL")
      .bind(sessionId, now)
      .run();
  db_.prepare("DELETE FROM access_tokens WHERE session_id = ?1").bind(sessionId).run();
  revoking_ = true;
}

// Works on the writer or on a leased reader, whichever the caller passes; an unknown id throws
// unauthorized, asking the client to sign in again.
User AccountStore::readUser(Database& db, const std::string& userId) {
  auto row = db.prepare(
                   "SELECT id, email, display_name, avatar_url, subscription_status, "
                   "email_verified FROM users WHERE id = ?1")
                 .bind(userId);
  if (!row.next()) throw unauthorized("unauthorized", "Please sign in again.");
  return {row.text(0),         row.text(1), row.text(2),
          row.optionalText(3), row.text(4), row.integer(5) != 0};
}

// Two addresses with the same emailKey count as one account: the second throws 409 email_taken
// before anything is written.
Session AccountStore::createUser(const Registration& registration,
                                 const std::string& passwordHash) {
  const std::string key = emailKey(registration.email);
  auto existing = db_.prepare("SELECT 1 FROM users WHERE email_key = ?1").bind(key);
  if (existing.next()) {
    throw RequestFailure(409, "email_taken", "An account with this email already exists.");
  }
  const std::string userId = randomId();
  const Millis now = clock_.now();
  db_.prepare(
         "INSERT INTO users (id, email, email_key, password_hash, display_name, created_at) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind(userId, registration.email, key, passwordHash, registration.displayName, now)
      .run();
  return startSession(userId, now);
}

// Read on a leased reader; an address with no account gives nullopt rather than an error.
std::optional<Credentials> AccountStore::credentials(std::string_view email) {
  ReadConnections::Lease db = readers_.acquire();
  auto row =
      db->prepare("SELECT id, password_hash FROM users WHERE email_key = ?1").bind(emailKey(email));
  if (!row.next()) return std::nullopt;
  return Credentials{row.text(0), row.text(1)};
}

Session AccountStore::openSession(const std::string& userId) {
  return startSession(userId, clock_.now());
}

// replaced_by has no COALESCE: each repeat within the grace overwrites it with the newest
// successor, which is the pair a later repeat is judged against.
void AccountStore::spend(const std::string& digest, const std::string& successor, Millis now) {
  // A token spent again within its grace keeps the time of its first rotation: the grace does not
  // grow with each repeat. Spending the refresh token is a use of its pair.
  db_.prepare(
         "UPDATE refresh_tokens SET spent_at = COALESCE(spent_at, ?2), "
         "used_at = COALESCE(used_at, ?2), replaced_by = ?3 WHERE digest = ?1")
      .bind(digest, now, successor)
      .run();
}

// Unlike spend, this overwrites spent_at, so the killed token's grace starts now; its access token
// is deleted so neither half of the pair works.
void AccountStore::killPair(const std::string& digest, Millis now) {
  db_.prepare("UPDATE refresh_tokens SET spent_at = ?2 WHERE digest = ?1").bind(digest, now).run();
  db_.prepare("DELETE FROM access_tokens WHERE pair_digest = ?1").bind(digest).run();
  revoking_ = true;
}

// Judges the offered token from one row joining its session and its recorded successor. Unknown,
// expired or revoked tokens throw sessionEnded. A spent token is taken again only within
// refreshGrace of its first spend and while its successor is wholly unused; otherwise its session
// ends and nullopt is returned. With a grace of 10 s, a token spent at t and offered at t+4 s with
// an untouched successor is refreshed again; at t+12 s the session ends.
std::optional<TokenPair> AccountStore::refresh(std::string_view refreshToken) {
  const Millis now = clock_.now();
  const std::string digest = tokenDigest(refreshToken);
  auto row = db_.prepare(
                    "SELECT t.session_id, t.expires_at, t.spent_at, s.revoked_at IS NOT NULL, "
                    "n.used_at IS NULL AND n.spent_at IS NULL AND n.expires_at > ?2, "
                    "t.replaced_by FROM refresh_tokens t JOIN sessions s ON s.id = t.session_id "
                    "LEFT JOIN refresh_tokens n ON n.digest = t.replaced_by WHERE t.digest = ?1")
                 .bind(digest, now);
  if (!row.next()) throw sessionEnded("invalid_refresh_token");
  const std::string sessionId = row.text(0);
  // A token expiring exactly now counts as expired.
  const bool expired = row.integer(1) <= now;
  const std::optional<Millis> spentAt = row.optionalInteger(2);
  const bool revoked = row.integer(3) != 0;
  const bool successorUnused = row.integer(4) != 0;
  // A revoked session throws rather than ending again, so its refresh tokens can be offered any
  // number of times without effect.
  if (revoked || expired) throw sessionEnded("invalid_refresh_token");
  if (spentAt && (now - *spentAt > refreshGrace_.count() || !successorUnused)) {
    // A spent token offered again was copied: end the session for both holders.
    endSession(sessionId, now);
    return std::nullopt;
  }
  // Counted once a copy is ruled out, so that refreshes past the limit never spare one.
  if (!refreshes_.admit(sessionId)) {
    throw RequestFailure(429, "too_many_refreshes",
                         "This session is refreshed too often. Please try again later.");
  }
  if (spentAt) {
    // The pair this token was spent for never reached its holder. It dies whole, and offering
    // its refresh token later ends the session like any spent token without a live successor.
    killPair(row.text(5), now);
  }
  // Issued before spend so that the old token's replaced_by can name the new refresh token's
  // digest.
  TokenPair tokens = issueTokens(sessionId, now);
  spend(digest, tokenDigest(tokens.refreshToken), now);
  return tokens;
}

// An unknown token returns quietly, so signing out twice succeeds; any known token, spent or
// expired, ends its session.
void AccountStore::closeSession(std::string_view refreshToken) {
  auto row = db_.prepare("SELECT session_id FROM refresh_tokens WHERE digest = ?1")
                 .bind(tokenDigest(refreshToken));
  if (!row.next()) return;
  endSession(row.text(0), clock_.now());
}

// A cache hit answers without the database. On a miss the generation is read before the query, so
// a revocation committed while the row is read makes keep discard the result instead of caching a
// dead token.
std::string AccountStore::userOfAccessToken(std::string_view accessToken) {
  const std::string digest = tokenDigest(accessToken);
  const Millis now = clock_.now();
  if (std::optional<std::string> user = access_.find(digest, now)) return std::move(*user);
  const std::uint64_t generation = access_.generation();
  ReadConnections::Lease db = readers_.acquire();
  auto row = db->prepare(
                   "SELECT s.user_id, a.pair_digest, r.used_at IS NULL AND r.spent_at IS NULL, "
                   "a.expires_at FROM access_tokens a JOIN sessions s ON s.id = a.session_id "
                   "LEFT JOIN refresh_tokens r ON r.digest = a.pair_digest "
                   "WHERE a.digest = ?1 AND a.expires_at > ?2 AND s.revoked_at IS NULL")
                 .bind(digest, now);
  if (!row.next()) throw unauthorized("unauthorized", "Please sign in again.");
  // Column 2 is true while the pair's refresh token is neither used nor spent; then the use is
  // written later. COALESCE keeps the first time when two lookups queue it before either is
  // written.
  if (row.integer(2) != 0) {
    // Queued before the request is answered, so that a refresh judged after it finds the pair
    // used; the reader does not wait for it to be on disk.
    commitLater({[this, pair = row.text(1)] {
                   db_.prepare(
                          "UPDATE refresh_tokens SET used_at = COALESCE(used_at, ?2) "
                          "WHERE digest = ?1")
                       .bind(pair, clock_.now())
                       .run();
                 },
                 [](std::exception_ptr) {}});
  }
  std::string user = row.text(0);
  // Kept after its pair's use is queued: a token found in the cache was used before.
  access_.keep(digest, user, row.integer(3), generation, now);
  return user;
}

User AccountStore::user(const std::string& userId) {
  ReadConnections::Lease db = readers_.acquire();
  return readUser(*db, userId);
}

// A display-name patch needs patch.value set; for the avatar an empty value clears it to NULL. The
// user is read back on the writer to return the result.
User AccountStore::updateProfile(const std::string& userId, const ProfilePatch& patch) {
  if (patch.field == ProfilePatch::Field::DisplayName) {
    db_.prepare("UPDATE users SET display_name = ?2 WHERE id = ?1")
        .bind(userId, *patch.value)
        .run();
  } else if (patch.value) {
    db_.prepare("UPDATE users SET avatar_url = ?2 WHERE id = ?1").bind(userId, *patch.value).run();
  } else {
    db_.prepare("UPDATE users SET avatar_url = NULL WHERE id = ?1").bind(userId).run();
  }
  return readUser(db_, userId);
}

// An unknown email gives nullopt. Otherwise the raw token goes back with the stored email, only
// its digest is kept, it lasts an hour, and earlier links stay valid until used or expired.
std::optional<ResetGrant> AccountStore::createResetToken(std::string_view email) {
  auto row = db_.prepare("SELECT id, email FROM users WHERE email_key = ?1").bind(emailKey(email));
  if (!row.next()) return std::nullopt;
  ResetGrant grant{row.text(1), randomToken()};
  db_.prepare("INSERT INTO reset_tokens (digest, user_id, expires_at) VALUES (?1, ?2, ?3)")
      .bind(tokenDigest(grant.token), row.text(0), clock_.now() + kResetTokenLifetime)
      .run();
  return grant;
}

// Only checks, on a reader: the token stays usable until resetPassword.
void AccountStore::checkResetToken(std::string_view token) {
  ReadConnections::Lease db = readers_.acquire();
  auto row = db->prepare(kLiveResetToken).bind(tokenDigest(token), clock_.now());
  if (!row.next()) throw invalidResetToken();
}

// The link is checked again on the writer; the password changes, every link of the user is
// removed, every live session is revoked, and all their access tokens are deleted.
void AccountStore::resetPassword(std::string_view token, const std::string& passwordHash) {
  const Millis now = clock_.now();
  auto row = db_.prepare(kLiveResetToken).bind(tokenDigest(token), now);
  if (!row.next()) throw invalidResetToken();
  const std::string userId = row.text(0);
  db_.prepare("UPDATE users SET password_hash = ?2 WHERE id = ?1").bind(userId, passwordHash).run();
  // Every other link sent to the user dies with this one, and so does every session: whoever
  // knew the old password is signed out.
  db_.prepare("DELETE FROM reset_tokens WHERE user_id = ?1").bind(userId).run();
  db_.prepare("UPDATE sessions SET revoked_at = ?2 WHERE user_id = ?1 AND revoked_at IS NULL")
      .bind(userId, now)
      .run();
  // Covers sessions revoked earlier too; revoking_ makes the cache hear of the change when the
  // group ends.
  db_.prepare(
         "DELETE FROM access_tokens WHERE session_id IN (SELECT id FROM sessions WHERE user_id = "
         "?1)")
      .bind(userId)
      .run();
  revoking_ = true;
}

// Runs a query with userId as ?1 on a leased reader and maps every row with readItem; an empty
// result gives an empty vector.
template <class Item, class ReadItem>
std::vector<Item> AccountStore::userList(std::string_view query, const std::string& userId,
                                         ReadItem readItem) {
  ReadConnections::Lease db = readers_.acquire();
  auto row = db->prepare(query).bind(userId);
  std::vector<Item> list;
  while (row.next()) list.push_back(readItem(row));
  return list;
}

std::vector<Favorite> AccountStore::favorites(const std::string& userId) {
  return userList<Favorite>(
      "SELECT id, opening_id, opening_name, eco, created_at FROM favorites "
      "WHERE user_id = ?1 ORDER BY seq",
      userId, [&](auto& row) -> Favorite {
        return {row.text(0), userId, {row.integer(1), row.text(2), row.text(3)}, row.integer(4)};
      });
}

// Read on the writer so that the add methods see what they check against.
std::optional<Favorite> AccountStore::findFavorite(const std::string& userId,
                                                   std::int64_t openingId) {
  auto row = db_.prepare(
                    "SELECT id, opening_name, eco, created_at FROM favorites "
                    "WHERE user_id = ?1 AND opening_id = ?2")
                 .bind(userId, openingId);
  if (!row.next()) return std::nullopt;
  return Favorite{row.text(0), userId, {openingId, row.text(1), row.text(2)}, row.integer(3)};
}

// Throws 409 list_full once the count reaches `most`: with most 50 and 50 rows the next add is
// refused, and with most 0 every add is.
void AccountStore::refuseWhenFull(std::string_view count, const std::string& userId,
                                  std::size_t most, const char* sentence) {
  auto row = db_.prepare(count).bind(userId);
  if (row.next() && row.integer(0) >= static_cast<std::int64_t>(most)) {
    throw RequestFailure(409, "list_full", sentence);
  }
}

Favorite AccountStore::insertFavorite(const std::string& userId, const OpeningRef& opening,
                                      Millis now) {
  refuseWhenFull("SELECT COUNT(*) FROM favorites WHERE user_id = ?1", userId, lists_.favorites,
                 "Your list of favourite openings is full.");
  Favorite favorite{randomId(), userId, opening, now};
  db_.prepare(
         "INSERT INTO favorites (id, user_id, opening_id, opening_name, eco, created_at) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind(favorite.id, userId, opening.openingId, opening.openingName, opening.eco, now)
      .run();
  return favorite;
}

// An existing favourite for the opening comes back unchanged, so adding twice neither duplicates
// it nor counts against the limit.
Favorite AccountStore::addFavorite(const std::string& userId, const OpeningRef& opening) {
  if (auto existing = findFavorite(userId, opening.openingId)) return *existing;
  return insertFavorite(userId, opening, clock_.now());
}

// Binds userId as ?1 and key as ?2; when no row is deleted, because the item is missing or belongs
// to another user, throws notFound with `missing`.
void AccountStore::removeOne(std::string_view deletion, const std::string& userId,
                             const SqlValue& key, const char* missing) {
  db_.prepare(deletion).bind(userId, key).run();
  if (db_.changes() == 0) throw notFound(missing);
}

void AccountStore::removeFavorite(const std::string& userId, std::int64_t openingId) {
  removeOne("DELETE FROM favorites WHERE user_id = ?1 AND opening_id = ?2", userId, openingId,
            "This opening is not among your favourites.");
}

std::vector<FavoriteVariation> AccountStore::favoriteVariations(const std::string& userId) {
  return userList<FavoriteVariation>(
      "SELECT id, opening_id, opening_name, eco, variation_id, variation_name, "
      "created_at FROM favorite_variations WHERE user_id = ?1 ORDER BY seq",
      userId, [&](auto& row) -> FavoriteVariation {
        return {row.text(0),
                userId,
                {{row.integer(1), row.text(2), row.text(3)}, row.integer(4), row.text(5)},
                row.integer(6)};
      });
}

// The variation's opening is favourited first if absent, and that may throw list_full before the
// variation is looked at. An existing variation is returned as stored, names included, rather than
// as passed.
FavoriteVariation AccountStore::addFavoriteVariation(const std::string& userId,
                                                     const VariationRef& variation) {
  const Millis now = clock_.now();
  if (!findFavorite(userId, variation.opening.openingId)) {
    insertFavorite(userId, variation.opening, now);
  }
  auto row = db_.prepare(
                    "SELECT id, opening_id, opening_name, eco, variation_name, created_at "
                    "FROM favorite_variations WHERE user_id = ?1 AND variation_id = ?2")
                 .bind(userId, variation.variationId);
  if (row.next()) {
    return FavoriteVariation{
        row.text(0),
        userId,
        {{row.integer(1), row.text(2), row.text(3)}, variation.variationId, row.text(4)},
        row.integer(5)};
  }
  // Counted only for a new variation, so re-adding an existing one works even when the list is
  // full.
  refuseWhenFull("SELECT COUNT(*) FROM favorite_variations WHERE user_id = ?1", userId,
                 lists_.favoriteVariations, "Your list of favourite variations is full.");
  FavoriteVariation favorite{randomId(), userId, variation, now};
  db_.prepare(
         "INSERT INTO favorite_variations (id, user_id, opening_id, variation_id, opening_name, "
         "variation_name, eco, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind(favorite.id, userId, variation.opening.openingId, variation.variationId,
            variation.opening.openingName, variation.variationName, variation.opening.eco, now)
      .run();
  return favorite;
}

void AccountStore::removeFavoriteVariation(const std::string& userId, std::int64_t variationId) {
  removeOne("DELETE FROM favorite_variations WHERE user_id = ?1 AND variation_id = ?2", userId,
            variationId, "This variation is not among your favourites.");
}

std::vector<CustomOpening> AccountStore::customOpenings(const std::string& userId) {
  return userList<CustomOpening>(
      "SELECT id, name, description, side, move_sequence_san, move_sequence_uci, "
      "starting_fen, final_fen FROM custom_openings WHERE user_id = ?1 ORDER BY seq",
      userId, [](auto& row) -> CustomOpening {
        return {row.text(0),
                {row.text(1), row.text(2), row.text(3), movesFromText(row.text(4)),
                 movesFromText(row.text(5)), row.text(6), row.text(7)}};
      });
}

// Custom openings are not deduplicated: each call adds a row with a fresh id, refused only when
// the list is full.
CustomOpening AccountStore::addCustomOpening(const std::string& userId, const CustomLine& line) {
  refuseWhenFull("SELECT COUNT(*) FROM custom_openings WHERE user_id = ?1", userId,
                 lists_.customOpenings, "Your list of custom openings is full.");
  CustomOpening opening{randomId(), line};
  db_.prepare(
         "INSERT INTO custom_openings (id, user_id, name, description, side, move_sequence_san, "
         "move_sequence_uci, starting_fen, final_fen, created_at) "
         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
      .bind(opening.id, userId, line.name, line.description, line.side,
            movesText(line.moveSequenceSan), movesText(line.moveSequenceUci), line.startingFen,
            line.finalFen, clock_.now())
      .run();
  return opening;
}

// Matches on both user and id, so an id belonging to another user is reported as missing.
void AccountStore::removeCustomOpening(const std::string& userId, std::string_view id) {
  removeOne("DELETE FROM custom_openings WHERE user_id = ?1 AND id = ?2", userId, id,
            "This custom opening does not exist.");
}

}  // namespace vevuru::account
