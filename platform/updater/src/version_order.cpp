/*
 * Orders semantic versions by major, minor and patch as numbers, then by pre-release, then by
 * build metadata. Both labels are walked one dot-separated identifier at a time. An identifier
 * made only of digits compares as a number, by length and then by text, and ranks below any
 * identifier that has other characters. Identifiers that both have other characters compare byte
 * by byte.
 */
#include "platform/updater/version_order.hpp"

#include <string_view>

namespace vevuru::platform::updater {

namespace {

bool isNumber(std::string_view identifier) {
  return !identifier.empty() &&
         identifier.find_first_not_of("0123456789") == std::string_view::npos;
}

std::strong_ordering compareIdentifier(std::string_view a, std::string_view b) {
  const bool numericA = isNumber(a), numericB = isNumber(b);
  if (numericA && numericB) {
    // No leading zeros in valid versions, so the longer number is the larger one.
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a <=> b;
  }
  // A digits-only identifier sorts before one with letters, so "1" < "alpha".
  if (numericA != numericB)
    return numericA ? std::strong_ordering::less : std::strong_ordering::greater;
  return a <=> b;
}

// Dot-separated identifiers in turn; a list that is a prefix of the other ranks below it.
std::strong_ordering compareIdentifiers(std::string_view a, std::string_view b) {
  while (true) {
    // When one list runs out first it ranks lower: "beta" against "beta.1" leaves a empty and b
    // "1", and false <=> true gives less. Two empty lists are equal.
    if (a.empty() || b.empty()) return !a.empty() <=> !b.empty();
    const auto dotA = a.find('.'), dotB = b.find('.');
    if (const auto order = compareIdentifier(a.substr(0, dotA), b.substr(0, dotB)); order != 0)
      return order;
    a = dotA == std::string_view::npos ? std::string_view() : a.substr(dotA + 1);
    b = dotB == std::string_view::npos ? std::string_view() : b.substr(dotB + 1);
  }
}

}  // namespace

std::strong_ordering compareVersions(const platform::SemanticVersion& a,
                                     const platform::SemanticVersion& b) {
  if (const auto order = a.major <=> b.major; order != 0) return order;
  if (const auto order = a.minor <=> b.minor; order != 0) return order;
  if (const auto order = a.patch <=> b.patch; order != 0) return order;
  // A version with a pre-release sorts below the same version without one: 0.2.0-beta.1 < 0.2.0.
  if (a.preRelease.empty() != b.preRelease.empty())
    return a.preRelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  if (const auto order = compareIdentifiers(a.preRelease, b.preRelease); order != 0) return order;
  // Build metadata also takes part here, so 0.2.0+build.5 ranks above 0.2.0, whose build list is
  // empty.
  return compareIdentifiers(a.build, b.build);
}

}  // namespace vevuru::platform::updater
