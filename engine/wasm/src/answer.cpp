/*
 * Keeps the latest answer in one file-scope string, so each returned pointer stays valid only
 * until the next answer replaces it; refusals are nested JSON objects kept the same way.
 */
#include "answer.hpp"

#include <utility>

#include "json.hpp"

namespace vevuru::wasm {
namespace {
std::string current;
}

const char* answer(std::string json) {
  current = std::move(json);
  return current.c_str();
}

std::string refusalText(std::string_view kind, std::string_view message) {
  return JsonObject().add("error", JsonObject().add("kind", kind).add("message", message)).text();
}

const char* failure(std::string_view kind, std::string_view message) {
  return answer(refusalText(kind, message));
}

}  // namespace vevuru::wasm
