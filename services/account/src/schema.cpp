#include "schema.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace vevuru::account {
namespace {

// Version N of the layout is reached by running step N - 1 on version N - 1. Steps are never
// edited once released; a change is a new step.
constexpr std::array<const char*, 4> kSteps = {
    R"sql(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  email_key TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  display_name TEXT NOT NULL,
  avatar_url TEXT,
  subscription_status TEXT NOT NULL DEFAULT 'free',
  email_verified INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX sessions_user ON sessions(user_id);
CREATE TABLE refresh_tokens (
  digest TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  spent_at INTEGER
);
CREATE INDEX refresh_tokens_session ON refresh_tokens(session_id);
CREATE TABLE access_tokens (
  digest TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE INDEX access_tokens_session ON access_tokens(session_id);
CREATE TABLE reset_tokens (
  digest TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX reset_tokens_user ON reset_tokens(user_id);
CREATE TABLE favorites (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  opening_id INTEGER NOT NULL,
  opening_name TEXT NOT NULL,
  eco TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (user_id, opening_id)
);
CREATE TABLE favorite_variations (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  opening_id INTEGER NOT NULL,
  variation_id INTEGER NOT NULL,
  opening_name TEXT NOT NULL,
  variation_name TEXT NOT NULL,
  eco TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  UNIQUE (user_id, variation_id)
);
CREATE TABLE custom_openings (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  id TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  side TEXT NOT NULL,
  move_sequence_san TEXT NOT NULL,
  move_sequence_uci TEXT NOT NULL,
  starting_fen TEXT NOT NULL,
  final_fen TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX custom_openings_user ON custom_openings(user_id, seq);
)sql",
    // The token a spent refresh token was exchanged for, by its digest; and the lists read in
    // their order without a sort.
    R"sql(
ALTER TABLE refresh_tokens ADD COLUMN replaced_by TEXT;
CREATE INDEX favorites_user ON favorites(user_id, seq);
CREATE INDEX favorite_variations_user ON favorite_variations(user_id, seq);
)sql",
    // The refresh token each access token was issued with, so that a pair can die whole; and when
    // a pair was first used, by either of its tokens.
    R"sql(
ALTER TABLE access_tokens ADD COLUMN pair_digest TEXT;
CREATE INDEX access_tokens_pair ON access_tokens(pair_digest);
ALTER TABLE refresh_tokens ADD COLUMN used_at INTEGER;
)sql",
    // What can no longer be used, found by its expiry or its session's end so that it can be
    // removed a little at a time; a session goes with its last refresh token; and a reset link is
    // removed once used, so the links used before go now.
    R"sql(
CREATE INDEX access_tokens_expiry ON access_tokens(expires_at);
CREATE INDEX refresh_tokens_expiry ON refresh_tokens(expires_at);
CREATE INDEX reset_tokens_expiry ON reset_tokens(expires_at);
CREATE INDEX sessions_revoked ON sessions(revoked_at) WHERE revoked_at IS NOT NULL;
CREATE TRIGGER sessions_go_with_their_last_refresh_token AFTER DELETE ON refresh_tokens
WHEN NOT EXISTS (SELECT 1 FROM refresh_tokens WHERE session_id = OLD.session_id)
BEGIN
  DELETE FROM sessions WHERE id = OLD.session_id;
END;
DELETE FROM reset_tokens WHERE used_at IS NOT NULL;
)sql",
};

std::int64_t userVersion(Database& db) {
  auto statement = db.prepare("PRAGMA user_version");
  return statement.next() ? statement.integer(0) : 0;
}

}  // namespace

void migrate(Database& db) {
  const std::int64_t newest = static_cast<std::int64_t>(kSteps.size());
  Transaction transaction(db);
  const std::int64_t version = userVersion(db);
  if (version > newest) {
    throw std::runtime_error("the database has layout version " + std::to_string(version) +
                             ", newer than this service's " + std::to_string(newest));
  }
  for (auto step = version; step < newest; ++step) db.execute(kSteps[step]);
  db.execute("PRAGMA user_version = " + std::to_string(newest));
  transaction.commit();
}

}  // namespace vevuru::account
