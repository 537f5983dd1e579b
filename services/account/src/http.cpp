#include "account/http.hpp"

#include <algorithm>
#include <optional>

#include <boost/beast/core/string.hpp>

namespace vevuru::account {
namespace {

// What follows "http://" or "https://" in a target in absolute form; nothing for another form.
std::optional<std::string_view> afterHttpScheme(std::string_view target) {
  const std::size_t schemeEnd = target.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = target.substr(0, schemeEnd);
  if (!boost::beast::iequals(scheme, "http") && !boost::beast::iequals(scheme, "https")) {
    return std::nullopt;
  }
  return target.substr(schemeEnd + 3);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// RFC 3986's unreserved characters and sub-delims: what a host's name is written with, beside
// percent escapes.
bool isNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) ||
         std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// A host as RFC 3986 writes it: a name of those characters and percent escapes (an IPv4 address
// among them), or an IP literal in brackets.
bool isHost(std::string_view host) {
  if (host.starts_with('[')) {
    if (host.size() < 3 || !host.ends_with(']')) return false;
    const std::string_view literal = host.substr(1, host.size() - 2);
    return std::all_of(literal.begin(), literal.end(),
                       [](char c) { return c == ':' || isNameCharacter(c); });
  }
  for (std::size_t i = 0; i < host.size(); ++i) {
    if (host[i] == '%') {
      if (i + 2 >= host.size() || !isHexDigit(host[i + 1]) || !isHexDigit(host[i + 2])) {
        return false;
      }
      i += 2;
    } else if (!isNameCharacter(host[i])) {
      return false;
    }
  }
  return true;
}

// A Host field's value: a host, then a port after a colon (RFC 9110 section 7.2).
bool isHostField(std::string_view value) {
  const std::size_t colon = value.rfind(':');
  // A colon inside brackets belongs to an IPv6 literal.
  if (colon == std::string_view::npos || value.find(']', colon) != std::string_view::npos) {
    return isHost(value);
  }
  const std::string_view port = value.substr(colon + 1);
  return std::all_of(port.begin(), port.end(), isDigit) && isHost(value.substr(0, colon));
}

}  // namespace

std::string_view pathOf(std::string_view target) {
  if (const std::optional<std::string_view> rest = afterHttpScheme(target)) {
    // The authority runs to the path, or to the query of an empty path.
    const std::size_t pathStart = rest->find_first_of("/?");
    if (pathStart == std::string_view::npos || (*rest)[pathStart] == '?') return "/";
    target = rest->substr(pathStart);
  }
  return target.substr(0, target.find('?'));
}

bool wellAddressed(const http::request_header<>& head) {
  const std::string_view target = head.target();
  const bool targetForm = target.starts_with('/') || afterHttpScheme(target) ||
                          (target == "*" && head.method() == http::verb::options);
  const auto [first, last] = head.equal_range(http::field::host);
  if (first == last) return targetForm && head.version() < 11;
  return targetForm && std::next(first) == last && isHostField(first->value());
}

}  // namespace vevuru::account
