// Reads request bodies and path segments into records, refusing anything malformed with a 400.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "account/records.hpp"

namespace vevuru::account {

// Largest accepted request body; an avatar is the largest field by far.
inline constexpr std::size_t kMaxBodyBytes = 256 * 1024;
inline constexpr std::size_t kMaxAvatarUrlBytes = 200 * 1024;
inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 128;
inline constexpr std::size_t kMaxDisplayNameLength = 60;
inline constexpr std::size_t kMaxCustomNameLength = 120;
inline constexpr std::size_t kMaxDescriptionLength = 2000;
inline constexpr std::size_t kMaxBookNameLength = 300;
inline constexpr std::size_t kMaxLinePlies = 600;

struct Registration {
  std::string email;
  std::string password;
  std::string displayName;
};

struct SignIn {
  std::string email;
  std::string password;
};

struct PasswordReset {
  std::string token;
  std::string password;
};

// Exactly one change: a new display name, a new avatar, or the avatar removed (no value).
struct ProfilePatch {
  enum class Field { DisplayName, Avatar } field;
  std::optional<std::string> value;
};

Registration readRegistration(const nlohmann::json& body);
SignIn readSignIn(const nlohmann::json& body);
std::string readRefreshToken(const nlohmann::json& body);
std::string readEmail(const nlohmann::json& body);
PasswordReset readPasswordReset(const nlohmann::json& body);
ProfilePatch readProfilePatch(const nlohmann::json& body);
OpeningRef readFavorite(const nlohmann::json& body);
VariationRef readFavoriteVariation(const nlohmann::json& body);
CustomLine readCustomLine(const nlohmann::json& body);

// A book id written in a path: decimal digits only.
std::int64_t readBookId(std::string_view segment);

// The form under which addresses are compared: ASCII letters in lower case.
std::string emailKey(std::string_view email);

}  // namespace vevuru::account
