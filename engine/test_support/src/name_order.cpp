/*
 * Ranks line names with an ICU collator opened for the "en" locale. Line indices are stable-sorted
 * by name and then walked in that order. The rank rises only where a name compares unequal to the
 * one before it. Any ICU failure, on opening or comparing, throws std::runtime_error, and the
 * collator is closed on every exit.
 */
#include "test_support/name_order.hpp"

#include <unicode/ucol.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <stdexcept>
#include <string>

namespace vevuru::test_support {

using book::OpeningLine;
namespace {

struct CollatorCloser {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

UCollationResult compare(UCollator* collator, std::string_view a, std::string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  // Compares the UTF-8 bytes directly, with the sizes narrowed to int32_t as ICU takes them.
  UCollationResult result = ucol_strcollUTF8(collator, a.data(), static_cast<int32_t>(a.size()),
                                             b.data(), static_cast<int32_t>(b.size()), &status);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU collation: ") + u_errorName(status));
  }
  return result;
}

}  // namespace

void rankNames(std::vector<OpeningLine>& lines) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UCollator, CollatorCloser> collator(ucol_open("en", &status));
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU collator: ") + u_errorName(status));
  }

  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Only the indices are sorted and the lines stay in place; stability keeps equal names in load
  // order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return compare(collator.get(), lines[a].name, lines[b].name) == UCOL_LESS;
  });
  int rank = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    OpeningLine& line = lines[order[k]];
    // Equality is the collator's, not byte equality; for names sorted a, a, A the ranks come out
    // 0, 0, 1.
    if (k > 0 && compare(collator.get(), lines[order[k - 1]].name, line.name) != UCOL_EQUAL) ++rank;
    line.nameRank = rank;
  }
}

}  // namespace vevuru::test_support
