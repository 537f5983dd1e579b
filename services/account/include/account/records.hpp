// The records of the API and their JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/time.hpp"

namespace vevuru::account {

struct User {
  std::string id;
  std::string email;
  std::string displayName;
  std::optional<std::string> avatarUrl;  // a JPEG "data:" URL
  std::string subscriptionStatus;
  bool emailVerified = false;
};

// An opening of the book, as the page names it.
struct OpeningRef {
  std::int64_t openingId = 0;
  std::string openingName;
  std::string eco;
};

// A variation of the book and the opening it belongs to.
struct VariationRef {
  OpeningRef opening;
  std::int64_t variationId = 0;
  std::string variationName;
};

struct Favorite {
  std::string id;
  std::string userId;
  OpeningRef opening;
  Millis createdAt = 0;
};

struct FavoriteVariation {
  std::string id;
  std::string userId;
  VariationRef variation;
  Millis createdAt = 0;
};

// A line of moves saved by a user, as the page sends it.
struct CustomLine {
  std::string name;
  std::string description;
  std::string side;  // "white", "black" or "both"
  std::vector<std::string> moveSequenceSan;
  std::vector<std::string> moveSequenceUci;
  std::string startingFen;
  std::string finalFen;
};

struct CustomOpening {
  std::string id;
  CustomLine line;
};

nlohmann::json toJson(const User& user);
nlohmann::json toJson(const Favorite& favorite);
nlohmann::json toJson(const FavoriteVariation& favorite);
nlohmann::json toJson(const CustomOpening& opening);

template <class Record>
nlohmann::json toJson(const std::vector<Record>& records) {
  auto list = nlohmann::json::array();
  for (const auto& record : records) list.push_back(toJson(record));
  return list;
}

}  // namespace vevuru::account
