// The answers of the exported calls: JSON text that the module keeps until the next call, so the
// page reads it without freeing anything.
#pragma once

#include <string>
#include <string_view>

namespace vevuru::wasm {

// Keeps `json` as the current answer and returns its text.
const char* answer(std::string json);

// { "error": { "kind": kind, "message": message } }
std::string refusalText(std::string_view kind, std::string_view message);

// Keeps the refusal as the current answer and returns its text.
const char* failure(std::string_view kind, std::string_view message);

// A string argument: `length` WTF-8 bytes at `text` (json.hpp; not terminated, may hold any byte).
inline std::string_view argument(const char* text, std::size_t length) {
  return length == 0 ? std::string_view() : std::string_view(text, length);
}

}  // namespace vevuru::wasm
