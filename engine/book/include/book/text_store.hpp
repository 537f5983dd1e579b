// Texts kept together for the views that point into them: a text once kept never moves, not even
// when the store moves, so its views stay valid for as long as the store lives.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace vevuru::book {

class TextStore {
  struct Free {
    void operator()(void* block) const { std::free(block); }
  };

 public:
  // A block from std::malloc, freed with the owner.
  using Block = std::unique_ptr<void, Free>;

  TextStore() = default;
  TextStore(TextStore&& other) noexcept;
  TextStore& operator=(TextStore&& other) noexcept;

  // The store's own copy of the text.
  std::string_view keep(std::string_view text);
  // Takes over a block whose texts are viewed where they stand. This spares a copy of texts that
  // are in memory already.
  void adopt(Block block);

 private:
  // Texts are copied into chunks of at least this many bytes, one after another, so that keeping
  // many short texts costs an allocation now and then rather than one each.
  static constexpr std::size_t kChunkBytes = 64 * 1024;

  std::vector<Block> chunks_;
  char* free_ = nullptr;  // where the last chunk's unused room begins
  std::size_t room_ = 0;
};

}  // namespace vevuru::book
