#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vevuru::platform {

// The running executable and its command line, recorded at start so that a restart can start
// the same program with the same arguments.
struct ProcessImage {
  std::filesystem::path executable;
  std::vector<std::string> arguments;  // argv, the program's own name first

  static ProcessImage current();
};

// Starts a new process from the image without waiting for it. Throws when it cannot start.
void launch(const ProcessImage& image);

}  // namespace vevuru::platform
