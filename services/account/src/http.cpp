#include "account/http.hpp"

#include <boost/beast/core/string.hpp>

namespace vevuru::account {

std::string_view pathOf(std::string_view target) {
  const std::size_t schemeEnd = target.find("://");
  if (schemeEnd != std::string_view::npos) {
    const std::string_view scheme = target.substr(0, schemeEnd);
    if (boost::beast::iequals(scheme, "http") || boost::beast::iequals(scheme, "https")) {
      // The authority runs to the path, or to the query of an empty path.
      const std::string_view rest = target.substr(schemeEnd + 3);
      const std::size_t pathStart = rest.find_first_of("/?");
      if (pathStart == std::string_view::npos || rest[pathStart] == '?') return "/";
      target = rest.substr(pathStart);
    }
  }
  return target.substr(0, target.find('?'));
}

}  // namespace vevuru::account
