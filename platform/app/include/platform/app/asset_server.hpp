#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/app/asset_table.hpp"
#include "platform/app/bytes.hpp"
#include "platform/app/configuration.hpp"
#include "platform/app/content_security_policy.hpp"

namespace vevuru::platform {

struct AssetResponse {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // in sending order
  Bytes body;

  // The value of the first header of that name, or empty.
  std::string_view header(std::string_view name) const;
};

// Answers the web view's requests to the private origin from the asset table. Stateless: every
// request decompresses its entry again; the method, headers and body of a request do not matter.
class AssetServer {
 public:
  AssetServer(const AssetTable& assets, const SecuritySettings& security,
              NonceSource nonce = secureRandomNonce)
      : assets_(assets), security_(security), nonce_(std::move(nonce)) {}

  AssetResponse serve(std::string_view address) const;

 private:
  const AssetTable& assets_;
  const SecuritySettings& security_;
  NonceSource nonce_;
};

}  // namespace vevuru::platform
