/*
 * Implements HttpsClient::get on libcurl's easy interface. Each call builds a fresh handle and
 * header list, limits the request and every redirect to HTTPS, and streams the body to the caller
 * through onBody while onHeader resets the response head at each new status line. A Transfer
 * record, shared by both callbacks through curl's user pointer, holds the head, the caller's
 * callback and any exception that callback threw. get rethrows that exception once curl has
 * returned, so it never passes through curl's C frames.
 */
#include "platform/updater/https_client.hpp"

#include <curl/curl.h>

#include <cctype>
#include <exception>
#include <memory>
#include <mutex>

namespace vevuru::platform::updater {

namespace {

// curl_global_init must run before any handle and is not thread-safe; call_once makes concurrent
// first callers wait for it.
void initialiseCurl() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  const HttpsClient::BodyPiece* onPiece = nullptr;
  CURL* curl = nullptr;
  ResponseHead head;
  // Whether this response's length has been read; reset at each status line so a redirect's length
  // is not kept.
  bool headKnown = false;
  // An exception from onPiece, held until curl_easy_perform returns.
  std::exception_ptr failure;
};

// Runs once per response. curl reports -1 for an unknown length, which leaves contentLength empty.
void readContentLength(Transfer& transfer) {
  if (transfer.headKnown) return;
  transfer.headKnown = true;
  curl_off_t length = -1;
  if (curl_easy_getinfo(transfer.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    transfer.head.contentLength = static_cast<std::uint64_t>(length);
  }
}

// Every status line starts a new response (after a redirect, the next one).
std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // Clears the previous response's fields, so after a 301 and then a 200 only the 200's reason
    // and length remain.
    transfer.head = {};
    transfer.headKnown = false;
    const auto code = line.find(' ');
    // In "HTTP/1.1 404 Not Found" the reason starts after the second space; "HTTP/2 404" has no
    // second space and leaves the reason empty.
    const auto reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
    if (reason != std::string_view::npos) {
      auto text = line.substr(reason + 1);
      // Strips the trailing CR LF and any other trailing blanks.
      while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
      transfer.head.reason = std::string(text);
    }
  }
  // Returning less than the full size would make curl abort the transfer.
  return size * count;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  readContentLength(transfer);
  // Read on each piece so the head handed to onPiece carries the current response's status.
  curl_easy_getinfo(transfer.curl, CURLINFO_RESPONSE_CODE, &transfer.head.status);
  try {
    (*transfer.onPiece)(transfer.head, {reinterpret_cast<const std::uint8_t*>(data), size * count});
  } catch (...) {
    transfer.failure = std::current_exception();
    return 0;  // ends the transfer
  }
  return size * count;
}

// A reason phrase for responses whose status line carries none (HTTP/2).
std::string canonicalReason(long status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 410:
      return "Gone";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "";
  }
}

struct CurlCleanup {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListCleanup {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

HttpsClient::HttpsClient(std::string userAgent,
                         std::optional<std::filesystem::path> testCertificateAuthority)
    : userAgent_(std::move(userAgent)),
      testCertificateAuthority_(std::move(testCertificateAuthority)) {}

ResponseHead HttpsClient::get(const HttpsRequest& request, std::string_view defaultAccept,
                              const BodyPiece& onPiece) const {
  initialiseCurl();
  const std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
  if (!curl) throw HttpsError("the HTTPS client cannot be created");

  std::unique_ptr<curl_slist, HeaderListCleanup> headers;
  bool acceptGiven = false;
  // curl_slist_append returns null without touching the old list on failure; release before reset
  // stops the unique_ptr from freeing the list that grown still heads.
  const auto addHeader = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
    if (grown == nullptr) throw HttpsError("out of memory");
    headers.release();
    headers.reset(grown);
  };
  for (const auto& [name, value] : request.headers) {
    std::string lower;
    for (const char c : name)
      lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Header names compare regardless of case, so "accept" or "ACCEPT" also suppresses the
    // default.
    acceptGiven = acceptGiven || lower == "accept";
    addHeader(name + ": " + value);
  }
  if (!acceptGiven) addHeader("Accept: " + std::string(defaultAccept));

  Transfer transfer;
  transfer.onPiece = &onPiece;
  transfer.curl = curl.get();
  // curl writes its detailed message here; zero-filled so an empty buffer falls back to
  // curl_easy_strerror.
  char message[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, userAgent_.c_str());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);
  // Stops curl from using signals, which a multi-threaded process cannot share safely.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // Plain HTTP is never spoken, not even after a redirect, and every certificate is checked.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  // At most 10 redirects; one more fails the request.
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 requires the certificate to match the host name.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (testCertificateAuthority_) {
    // The named file joins the system's store (kept through its folder) instead of replacing it.
    curl_easy_setopt(c, CURLOPT_CAINFO, testCertificateAuthority_->c_str());
    const auto* info = curl_version_info(CURLVERSION_NOW);
    // When curl has no default CA folder, nothing is added and only the named file is trusted.
    if (info->capath != nullptr) curl_easy_setopt(c, CURLOPT_CAPATH, info->capath);
  }
  if (request.timeout)
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
  if (request.proxy) curl_easy_setopt(c, CURLOPT_PROXY, request.proxy->c_str());
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);

  const CURLcode result = curl_easy_perform(c);
  // Checked before the result: a callback's 0 return makes curl report a write error, and the
  // caller should see the original exception instead.
  if (transfer.failure) std::rethrow_exception(transfer.failure);
  if (result != CURLE_OK)
    throw HttpsError(message[0] != '\0' ? message : curl_easy_strerror(result));

  // Repeated here for responses without a body, where onBody never ran, so an empty 404 still gets
  // its status and length.
  readContentLength(transfer);
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.head.status);
  // Codes the switch does not list keep an empty reason.
  if (transfer.head.reason.empty()) transfer.head.reason = canonicalReason(transfer.head.status);
  return transfer.head;
}

}  // namespace vevuru::platform::updater
