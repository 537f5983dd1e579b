/*
 * Turns parsed JSON request bodies and path segments into the service's typed requests, throwing
 * invalidInput with a code and a sentence for the user at the first field that fails. Small
 * readers fetch a field, require its JSON type, then apply a length, form or range rule. The
 * public read functions call them in a fixed order, so the first failing field is the one
 * reported. Limits named in characters count code points; the others count bytes. emailKey gives
 * the ASCII-lowercased form of an address.
 */
#include "account/validation.hpp"

#include <sodium.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <regex>

#include "account/request_failure.hpp"
#include "chess/position.hpp"

namespace vevuru::account {
namespace {

using nlohmann::json;

// Book ids are whole numbers the page keeps as JavaScript numbers.
constexpr std::int64_t kMaxBookId = 9007199254740991;
// Byte limits on the whole address and on the part before the @.
constexpr std::size_t kMaxEmailBytes = 254;
constexpr std::size_t kMaxEmailLocalBytes = 64;
constexpr std::size_t kMaxTokenBytes = 128;
constexpr std::string_view kJpegDataUrlPrefix = "data:image/jpeg;base64,";

// The JSON reader has already refused malformed UTF-8, so code points are the non-continuation
// bytes.
std::size_t characterCount(std::string_view text) {
  // Example: "é" is the bytes C3 A9; A9 masked with C0 gives 80, a continuation byte, so the text
  // counts as one character.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

bool isControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // Bytes 0 to 31 and 127; every byte of a non-ASCII UTF-8 character is 128 or above, so none of
  // them counts as a control character.
  return byte < 0x20 || byte == 0x7F;
}

bool hasControl(std::string_view text) { return std::any_of(text.begin(), text.end(), isControl); }

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Drops only the blanks isBlank names, and only from both ends; inner blanks are kept.
std::string trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

// A missing key is refused with the caller's code and sentence, so each field reports one message
// whatever its fault.
const json& field(const json& body, const char* key, const char* code, const char* sentence) {
  const auto found = body.find(key);
  if (found == body.end()) throw invalidInput(code, sentence);
  return *found;
}

std::string text(const json& body, const char* key, const char* code, const char* sentence) {
  const json& value = field(body, key, code, sentence);
  if (!value.is_string()) throw invalidInput(code, sentence);
  return value.get<std::string>();
}

std::int64_t bookId(const json& body, const char* key, const char* code, const char* sentence) {
  const json& value = field(body, key, code, sentence);
  // Fractions such as 1.5 are refused here, since only integer numbers pass.
  if (!value.is_number_integer()) throw invalidInput(code, sentence);
  // The reader keeps a non-negative number unsigned; one beyond the int64 range stays out.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxBookId)) {
    throw invalidInput(code, sentence);
  }
  // The unsigned check above comes first because reading 18446744073709551615 as int64 would give
  // -1; here zero and negatives fail the lower bound.
  const auto id = value.get<std::int64_t>();
  if (id < 1 || id > kMaxBookId) throw invalidInput(code, sentence);
  return id;
}

// A one-line name: surrounding blanks dropped, then 1..maxLength characters, no control
// characters.
std::string name(const json& body, const char* key, std::size_t maxLength, const char* code,
                 const char* sentence) {
  // Trimmed before counting, so "  Ann " is kept as "Ann" and a name of only blanks becomes empty
  // and is refused; a tab inside the name is a control character and is refused too.
  std::string value = trimmed(text(body, key, code, sentence));
  if (value.empty() || characterCount(value) > maxLength || hasControl(value)) {
    throw invalidInput(code, sentence);
  }
  return value;
}

bool isEmailForm(std::string_view email) {
  if (email.size() > kMaxEmailBytes || hasControl(email)) return false;
  if (std::any_of(email.begin(), email.end(), isBlank)) return false;
  const auto at = email.find('@');
  if (at == std::string_view::npos || email.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view local = email.substr(0, at);
  const std::string_view domain = email.substr(at + 1);
  if (local.empty() || local.size() > kMaxEmailLocalBytes) return false;
  // A domain of dot-separated non-empty labels, at least two of them.
  const auto dot = domain.find('.');
  // The dot test comes first, so front and back are never read on an empty domain such as the one
  // in "a@".
  return dot != std::string_view::npos && domain.front() != '.' && domain.back() != '.' &&
         domain.find("..") == std::string_view::npos;
}

std::string email(const json& body) {
  constexpr auto kCode = "invalid_email";
  constexpr auto kSentence = "Please enter a valid email address.";
  std::string value = text(body, "email", kCode, kSentence);
  if (!isEmailForm(value)) throw invalidInput(kCode, kSentence);
  return value;
}

std::string newPassword(const json& body) {
  constexpr auto kCode = "invalid_password";
  constexpr auto kSentence = "The password must be 8 to 128 characters long.";
  std::string value = text(body, "password", kCode, kSentence);
  // Counted in characters, so a password of eight two-byte characters passes though it is sixteen
  // bytes.
  const std::size_t length = characterCount(value);
  if (length < kMinPasswordLength || length > kMaxPasswordLength) {
    throw invalidInput(kCode, kSentence);
  }
  return value;
}

std::string displayName(const json& body) {
  return name(body, "displayName", kMaxDisplayNameLength, "invalid_display_name",
              "The display name must be 1 to 60 characters long.");
}

std::string token(const json& body, const char* key, const char* code, const char* sentence) {
  std::string value = text(body, key, code, sentence);
  // This limit is in bytes, unlike the character limits of names and passwords.
  if (value.empty() || value.size() > kMaxTokenBytes) throw invalidInput(code, sentence);
  return value;
}

bool isJpegDataUrl(std::string_view url) {
  if (url.size() > kMaxAvatarUrlBytes || !url.starts_with(kJpegDataUrlPrefix)) return false;
  const std::string_view encoded = url.substr(kJpegDataUrlPrefix.size());
  // Four base64 characters decode to at most three bytes, and the extra three leave room for
  // rounding: 8 characters get a 9-byte buffer.
  std::string bytes(encoded.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  // The whole rest must decode with no characters ignored; decoding that stops before the end is
  // refused.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                        encoded.data(), encoded.size(), nullptr, &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != encoded.data() + encoded.size()) {
    return false;
  }
  // Every JPEG file starts with the start-of-image marker followed by another marker.
  return length > 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

OpeningRef opening(const json& body) {
  // Built once, on first use, with thread-safe initialisation; regex_match needs the whole code to
  // match, so "A001" fails.
  static const std::regex kEco("[A-E][0-9]{2}");
  OpeningRef ref;
  ref.openingId = bookId(body, "openingId", "invalid_opening_id",
                         "The opening id must be a positive whole number.");
  ref.openingName = name(body, "openingName", kMaxBookNameLength, "invalid_opening_name",
                         "The opening name must be 1 to 300 characters long.");
  ref.eco =
      text(body, "eco", "invalid_eco", "The ECO code must be a letter A to E and two digits.");
  if (!std::regex_match(ref.eco, kEco)) {
    throw invalidInput("invalid_eco", "The ECO code must be a letter A to E and two digits.");
  }
  return ref;
}

std::vector<std::string> moves(const json& body, const char* key, const std::regex& form,
                               const char* code, const char* sentence) {
  const json& value = field(body, key, code, sentence);
  // An empty list and one longer than kMaxLinePlies are refused before any move is checked.
  if (!value.is_array() || value.empty() || value.size() > kMaxLinePlies) {
    throw invalidInput(code, sentence);
  }
  std::vector<std::string> list;
  for (const json& move : value) {
    // Each move must be a string matching the whole pattern; the first bad move refuses the whole
    // list.
    if (!move.is_string() || !std::regex_match(move.get_ref<const std::string&>(), form)) {
      throw invalidInput(code, sentence);
    }
    list.push_back(move.get<std::string>());
  }
  return list;
}

}  // namespace

Registration readRegistration(const json& body) {
  // Braced initialisation evaluates its items left to right, so email faults are reported before
  // password faults, and those before name faults.
  return {email(body), newPassword(body), displayName(body)};
}

SignIn readSignIn(const json& body) {
  SignIn signIn;
  // Sign-in checks only the size of the address, not its form, so any address text up to 254 bytes
  // reaches the credentials lookup.
  signIn.email = text(body, "email", "invalid_email", "Please enter a valid email address.");
  signIn.password = text(body, "password", "invalid_password", "Please enter your password.");
  if (signIn.email.size() > kMaxEmailBytes) {
    throw invalidInput("invalid_email", "Please enter a valid email address.");
  }
  if (signIn.password.empty() || characterCount(signIn.password) > kMaxPasswordLength) {
    throw invalidInput("invalid_password", "Please enter your password.");
  }
  return signIn;
}

std::string readRefreshToken(const json& body) {
  return token(body, "refreshToken", "invalid_refresh_token", "The refresh token is missing.");
}

std::string readEmail(const json& body) { return email(body); }

PasswordReset readPasswordReset(const json& body) {
  std::string resetToken =
      token(body, "token", "invalid_reset_token", "This reset link is invalid or has expired.");
  return {std::move(resetToken), newPassword(body)};
}

ProfilePatch readProfilePatch(const json& body) {
  constexpr auto kCode = "invalid_profile_change";
  const bool hasName = body.contains("displayName");
  const bool hasAvatar = body.contains("avatarUrl");
  // Exactly one of the two keys must be present: both or neither are refused.
  if (hasName == hasAvatar) {
    throw invalidInput(kCode, "Change either the display name or the picture.");
  }
  if (hasName) return {ProfilePatch::Field::DisplayName, displayName(body)};
  const json& avatar = body.at("avatarUrl");
  // A null avatarUrl is accepted and passed on as an empty optional.
  if (avatar.is_null()) return {ProfilePatch::Field::Avatar, std::nullopt};
  if (!avatar.is_string() || !isJpegDataUrl(avatar.get_ref<const std::string&>())) {
    throw invalidInput("invalid_avatar", "The picture must be a JPEG image of at most 200 KB.");
  }
  return {ProfilePatch::Field::Avatar, avatar.get<std::string>()};
}

OpeningRef readFavorite(const json& body) { return opening(body); }

VariationRef readFavoriteVariation(const json& body) {
  VariationRef ref;
  ref.opening = opening(body);
  ref.variationId = bookId(body, "variationId", "invalid_variation_id",
                           "The variation id must be a positive whole number.");
  ref.variationName = name(body, "variationName", kMaxBookNameLength, "invalid_variation_name",
                           "The variation name must be 1 to 300 characters long.");
  return ref;
}

CustomLine readCustomLine(const json& body) {
  static const std::regex kSan(
      "(O-O(-O)?|[KQRBN][a-h]?[1-8]?x?[a-h][1-8]|[a-h](x[a-h])?[1-8](=[QRBN])?)[+#]?");
  static const std::regex kUci("[a-h][1-8][a-h][1-8][qrbn]?");
  constexpr auto kSideSentence = "The side must be white, black or both.";
  constexpr auto kFenSentence = "The final position is not a valid FEN.";

  CustomLine line;
  line.name = name(body, "name", kMaxCustomNameLength, "invalid_name",
                   "The name must be 1 to 120 characters long.");
  line.description = text(body, "description", "invalid_description",
                          "The description must be at most 2000 characters long.");
  if (characterCount(line.description) > kMaxDescriptionLength) {
    throw invalidInput("invalid_description",
                       "The description must be at most 2000 characters long.");
  }
  line.side = text(body, "side", "invalid_side", kSideSentence);
  // Only these three exact words, in lower case, are accepted.
  if (line.side != "white" && line.side != "black" && line.side != "both") {
    throw invalidInput("invalid_side", kSideSentence);
  }
  line.moveSequenceSan = moves(body, "moveSequenceSan", kSan, "invalid_moves",
                               "The SAN moves must be a list of 1 to 600 moves.");
  line.moveSequenceUci = moves(body, "moveSequenceUci", kUci, "invalid_moves",
                               "The UCI moves must be a list of 1 to 600 moves.");
  // The two lists are checked only for equal length; the moves are not compared with each other or
  // with the final position.
  if (line.moveSequenceSan.size() != line.moveSequenceUci.size()) {
    throw invalidInput("invalid_moves", "The SAN and UCI move lists must have the same length.");
  }
  line.startingFen = text(body, "startingFen", "invalid_starting_fen",
                          "A custom opening must start from the standard position.");
  // Compared as text, so the standard position written any other way, such as with other spacing,
  // is refused.
  if (line.startingFen != chess::kStartFen) {
    throw invalidInput("invalid_starting_fen",
                       "A custom opening must start from the standard position.");
  }
  line.finalFen = text(body, "finalFen", "invalid_final_fen", kFenSentence);
  // Only whether the FEN parses is checked here.
  if (!chess::Position::fromFen(line.finalFen).ok()) {
    throw invalidInput("invalid_final_fen", kFenSentence);
  }
  return line;
}

std::int64_t readBookId(std::string_view segment) {
  std::int64_t id = 0;
  const auto [end, error] = std::from_chars(segment.data(), segment.data() + segment.size(), id);
  // Examples: "12a" stops before the end, "+3" and "" do not parse, and "-3" or "0" parse but are
  // below 1; a number beyond int64 makes from_chars report an error.
  if (segment.empty() || error != std::errc() || end != segment.data() + segment.size() || id < 1 ||
      id > kMaxBookId) {
    throw invalidInput("invalid_id", "The id in the address must be a positive whole number.");
  }
  return id;
}

std::string emailKey(std::string_view email) {
  std::string key(email);
  // Lowers only ASCII A to Z by adding 32 ('A' is 65, 'a' is 97); all other bytes, non-ASCII
  // letters included, stay as they are.
  std::transform(key.begin(), key.end(), key.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  return key;
}

}  // namespace vevuru::account
