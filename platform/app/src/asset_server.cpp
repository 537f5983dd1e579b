/*
 * Answers web-view requests on the private origin from the embedded asset table. The address
 * becomes a key, a few candidate keys are tried in order, and HTML bodies are made valid UTF-8 and
 * given a completed Content-Security-Policy when one is configured.
 */
#include "platform/app/asset_server.hpp"

#include <array>

#include "platform/app/asset_path.hpp"
#include "platform/app/mime_type.hpp"
#include "platform/app/private_origin.hpp"

namespace vevuru::platform {

std::string_view AssetResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key == name) return value;
  }
  return {};
}

AssetResponse AssetServer::serve(std::string_view address) const {
  const std::string path = requestPath(address);
  const std::string key = assetKey(path);

  // Every path that names no file gets the page's HTML entry, so the page may route itself.
  const std::array candidates{key, key + ".html", key + "/index.html", std::string("/index.html")};
  for (const auto& candidate : candidates) {
    auto bytes = assets_.get(candidate);
    if (!bytes) continue;

    AssetResponse response;
    std::string policy;
    const bool html = candidate.ends_with(".html");
    if (html) {
      response.body = toValidUtf8(*bytes);
      if (security_.csp) {
        policy =
            completePolicy(*security_.csp, response.body, assets_.pageHashes(candidate), nonce_);
      }
    } else {
      response.body = std::move(*bytes);
    }
    response.headers.emplace_back("Access-Control-Allow-Origin", kPrivateOrigin);
    // The type is worked out from the body and the requested path rather than from the candidate,
    // so a fallback index.html is typed by what was asked for and its bytes.
    response.headers.emplace_back("Content-Type", mimeTypeOf(response.body, path));
    if (html && security_.csp) response.headers.emplace_back("Content-Security-Policy", policy);
    return response;
  }

  // This is reached only when even /index.html is missing. The status is 500, not 404.
  AssetResponse missing;
  missing.status = 500;
  missing.headers = {{"Content-Type", "text/plain"},
                     {"Access-Control-Allow-Origin", std::string(kPrivateOrigin)}};
  missing.body = "asset not found: " + path;
  return missing;
}

}  // namespace vevuru::platform
