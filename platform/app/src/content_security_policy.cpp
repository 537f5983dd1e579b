/*
 * Completes a configured Content-Security-Policy for one page. completePolicy parses the policy
 * into directives, then runs a script pass and a style pass. Each pass replaces every nonce marker
 * in the page with a fresh number, then adds those nonces and any hashes of its kind to script-src
 * or style-src, creating the directive when it is missing. The page is edited in place, so the
 * returned policy fits only that edited page.
 */
#include "platform/app/content_security_policy.hpp"

#include <sys/random.h>

#include <algorithm>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace vevuru::platform {

namespace {

struct Directive {
  std::string name;
  std::vector<std::string> sources;
};

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

// Splits at each ";" and takes the first word as the name and the rest as sources, skipping empty
// segments. For example, "a b;;c" gives a [b] and c []; the loop reaches the segment after the
// last ";" as well.
std::vector<Directive> parse(std::string_view policy) {
  std::vector<Directive> directives;
  std::size_t start = 0;
  while (start <= policy.size()) {
    const std::size_t end = std::min(policy.find(';', start), policy.size());
    auto parts = words(policy.substr(start, end - start));
    if (!parts.empty()) {
      Directive directive{std::move(parts.front()), {}};
      directive.sources.assign(std::make_move_iterator(parts.begin() + 1),
                               std::make_move_iterator(parts.end()));
      directives.push_back(std::move(directive));
    }
    start = end + 1;
  }
  return directives;
}

// Replaces each marker occurrence by a new number; returns the numbers in page order.
std::vector<std::uint64_t> replaceMarkers(std::string& page, std::string_view marker,
                                          const NonceSource& nonce) {
  std::vector<std::uint64_t> drawn;
  for (std::size_t at = page.find(marker); at != std::string::npos; at = page.find(marker, at)) {
    drawn.push_back(nonce());
    const std::string number = std::to_string(drawn.back());
    page.replace(at, marker.size(), number);
    // Searching resumes after the inserted digits, so only text that followed the marker is
    // searched next.
    at += number.size();
  }
  return drawn;
}

void complete(std::vector<Directive>& directives, std::string_view name, std::string& page,
              std::string_view marker, CspHash::Kind kind, const std::vector<CspHash>& hashes,
              const NonceSource& nonce) {
  const auto nonces = replaceMarkers(page, marker, nonce);
  const bool hasHash =
      std::any_of(hashes.begin(), hashes.end(), [&](const CspHash& h) { return h.kind == kind; });
  // With no nonce and no hash of this kind, the directive stays exactly as configured and is not
  // even created.
  if (nonces.empty() && !hasHash) return;

  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const Directive& d) { return d.name == name; });
  if (it == directives.end()) it = directives.insert(directives.end(), {std::string(name), {}});
  auto& sources = it->sources;
  // 'self' is added once, so same-origin files stay allowed once the directive lists nonces and
  // hashes.
  if (std::find(sources.begin(), sources.end(), "'self'") == sources.end())
    sources.emplace_back("'self'");
  // Each nonce becomes a source like 'nonce-42', in page order, and is followed by this kind's
  // hashes in their given order.
  for (const auto number : nonces) sources.push_back("'nonce-" + std::to_string(number) + "'");
  for (const auto& hash : hashes) {
    if (hash.kind == kind) sources.push_back(hash.source);
  }
}

// Rejoins with "; " between directives and single spaces between sources, so blank runs in the
// configured text are normalised.
std::string write(const std::vector<Directive>& directives) {
  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (const auto& source : directive.sources) out += ' ' + source;
  }
  return out;
}

}  // namespace

// Loops until all eight bytes are filled, because getrandom may return fewer than asked. It
// retries after a signal interrupts it, and any other failure throws std::system_error.
std::uint64_t secureRandomNonce() {
  std::uint64_t value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  std::size_t filled = 0;
  while (filled < sizeof value) {
    const ssize_t got = getrandom(bytes + filled, sizeof value - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "secure random source");
    }
    filled += static_cast<std::size_t>(got);
  }
  return value;
}

std::string completePolicy(std::string_view configuredPolicy, std::string& page,
                           const std::vector<CspHash>& hashes, const NonceSource& nonce) {
  auto directives = parse(configuredPolicy);
  complete(directives, "script-src", page, kScriptNonceMarker, CspHash::Kind::Script, hashes,
           nonce);
  complete(directives, "style-src", page, kStyleNonceMarker, CspHash::Kind::Style, hashes, nonce);
  return write(directives);
}

}  // namespace vevuru::platform
