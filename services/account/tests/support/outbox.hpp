// What the service wrote to its files, as the tests read them: the outbox's reset links and the
// log.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vevuru::account::testing {

// The file's text; empty when there is no file.
std::string readFile(const std::filesystem::path& file);

// The text's lines, without their line ends.
std::vector<std::string> lines(const std::string& text);

// The outbox's lines once it holds `count` of them (or what it holds after kPatience): links are
// written after the request that asked for them is answered.
std::vector<std::string> mailed(const std::filesystem::path& outbox, std::size_t count);

// The reset token that an outbox line's link carries.
std::string resetTokenOf(const std::string& message);

}  // namespace vevuru::account::testing
