#include "account/records.hpp"

namespace vevuru::account {

nlohmann::json toJson(const User& user) {
  return {{"id", user.id},
          {"email", user.email},
          {"displayName", user.displayName},
          {"avatarUrl", user.avatarUrl ? nlohmann::json(*user.avatarUrl) : nlohmann::json()},
          {"subscriptionStatus", user.subscriptionStatus},
          {"emailVerified", user.emailVerified}};
}

nlohmann::json toJson(const Favorite& favorite) {
  return {{"id", favorite.id},
          {"userId", favorite.userId},
          {"openingId", favorite.opening.openingId},
          {"openingName", favorite.opening.openingName},
          {"eco", favorite.opening.eco},
          {"createdAt", isoTime(favorite.createdAt)}};
}

nlohmann::json toJson(const FavoriteVariation& favorite) {
  const VariationRef& variation = favorite.variation;
  return {{"id", favorite.id},
          {"userId", favorite.userId},
          {"openingId", variation.opening.openingId},
          {"variationId", variation.variationId},
          {"openingName", variation.opening.openingName},
          {"variationName", variation.variationName},
          {"eco", variation.opening.eco},
          {"createdAt", isoTime(favorite.createdAt)}};
}

nlohmann::json toJson(const CustomOpening& opening) {
  const CustomLine& line = opening.line;
  return {{"id", opening.id},
          {"name", line.name},
          {"description", line.description},
          {"side", line.side},
          {"moveSequenceSan", line.moveSequenceSan},
          {"moveSequenceUci", line.moveSequenceUci},
          {"startingFen", line.startingFen},
          {"finalFen", line.finalFen}};
}

}  // namespace vevuru::account
