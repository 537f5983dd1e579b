#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app/bytes.hpp"

namespace vevuru::platform {

// A content-security-policy hash source such as 'sha256-…' and the directive it completes.
struct CspHash {
  enum class Kind { Script, Style };
  Kind kind;
  std::string source;

  bool operator==(const CspHash&) const = default;
};

// The page's files as the shell serves them; the web view never reads a file from disk.
class AssetTable {
 public:
  virtual ~AssetTable() = default;

  // The file's bytes, or nothing when the key is absent or its stored form does not decode.
  virtual std::optional<Bytes> get(std::string_view key) const = 0;

  // What an HTML page's policy must admit: the every-page hashes, then the page's own.
  virtual std::vector<CspHash> pageHashes(std::string_view pageKey) const = 0;
};

}  // namespace vevuru::platform
