/*
 * Copies text into large heap chunks and returns views of the copies, which stay valid while the
 * store keeps its chunks. keep fills the current chunk front to back. A text that does not fit
 * opens a new chunk, and the unused tail of the old chunk is never filled.
 */
#include "book/text_store.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace vevuru::book {

TextStore::TextStore(TextStore&& other) noexcept
    : chunks_(std::move(other.chunks_)),
      free_(std::exchange(other.free_, nullptr)),
      room_(std::exchange(other.room_, 0)) {}

TextStore& TextStore::operator=(TextStore&& other) noexcept {
  chunks_ = std::move(other.chunks_);
  free_ = std::exchange(other.free_, nullptr);
  room_ = std::exchange(other.room_, 0);
  return *this;
}

std::string_view TextStore::keep(std::string_view text) {
  // An empty text returns an empty view without taking a chunk.
  if (text.empty()) return {};
  if (text.size() > room_) {
    const std::size_t size = std::max(kChunkBytes, text.size());
    Block chunk(std::malloc(size));
    if (!chunk) throw std::bad_alloc();
    free_ = static_cast<char*>(chunk.get());
    chunks_.push_back(std::move(chunk));
    room_ = size;
  }
  char* kept = free_;
  std::memcpy(kept, text.data(), text.size());
  free_ += text.size();
  room_ -= text.size();
  return {kept, text.size()};
}

// Leaves free_ and room_ alone, so later keep calls go on filling the current chunk.
void TextStore::adopt(Block block) { chunks_.push_back(std::move(block)); }

}  // namespace vevuru::book
