// The records of the API and their JSON form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/json_text.hpp"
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
// The saved records as JSON text.
void appendJson(std::string& out, const Favorite& favorite);
void appendJson(std::string& out, const FavoriteVariation& favorite);
void appendJson(std::string& out, const CustomOpening& opening);

// The JSON text of an object whose one field, `name`, is the record.
template <class Record>
std::string jsonText(std::string_view name, const Record& record) {
  std::string text;
  {
    JsonObject body(text);
    appendJson(body.key(name), record);
  }
  return text;
}

// The same for a list of records.
template <class Record>
std::string jsonText(std::string_view name, const std::vector<Record>& records) {
  std::string text;
  {
    JsonObject body(text);
    std::string& list = body.key(name);
    list += '[';
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (i > 0) list += ',';
      appendJson(list, records[i]);
    }
    list += ']';
  }
  return text;
}

}  // namespace vevuru::account
