/*
 * Converts account records to JSON. toJson builds a nlohmann::json user object, and the appendJson
 * overloads write favourites and custom openings straight into a string through JsonObject, with
 * keys in alphabetical order.
 */
#include "account/records.hpp"

namespace vevuru::account {

nlohmann::json toJson(const User& user) {
  // A missing avatar URL is written as null rather than left out.
  return {{"id", user.id},
          {"email", user.email},
          {"displayName", user.displayName},
          {"avatarUrl", user.avatarUrl ? nlohmann::json(*user.avatarUrl) : nlohmann::json()},
          {"subscriptionStatus", user.subscriptionStatus},
          {"emailVerified", user.emailVerified}};
}

namespace {

// The fields a favourite variation shares with a favourite opening, which come first in the order
// of their keys.
JsonObject& favoriteFields(JsonObject& object, const std::string& id, const std::string& userId,
                           const OpeningRef& opening, Millis createdAt) {
  // createdAt is written as ISO time text through isoTime, not as the stored milliseconds.
  return object.field("createdAt", isoTime(createdAt))
      .field("eco", opening.eco)
      .field("id", id)
      .field("openingId", opening.openingId)
      .field("openingName", opening.openingName)
      .field("userId", userId);
}

}  // namespace

// Each with its keys in their order.
void appendJson(std::string& out, const Favorite& favorite) {
  JsonObject object(out);
  favoriteFields(object, favorite.id, favorite.userId, favorite.opening, favorite.createdAt);
}

void appendJson(std::string& out, const FavoriteVariation& favorite) {
  const VariationRef& variation = favorite.variation;
  JsonObject object(out);
  // The variation's two keys come after userId, which keeps the whole object in alphabetical key
  // order.
  favoriteFields(object, favorite.id, favorite.userId, variation.opening, favorite.createdAt)
      .field("variationId", variation.variationId)
      .field("variationName", variation.variationName);
}

void appendJson(std::string& out, const CustomOpening& opening) {
  const CustomLine& line = opening.line;
  // A temporary JsonObject writes into out, and all eight fields go in alphabetical key order.
  JsonObject(out)
      .field("description", line.description)
      .field("finalFen", line.finalFen)
      .field("id", opening.id)
      .field("moveSequenceSan", line.moveSequenceSan)
      .field("moveSequenceUci", line.moveSequenceUci)
      .field("name", line.name)
      .field("side", line.side)
      .field("startingFen", line.startingFen);
}

}  // namespace vevuru::account
