/*
 * Captures how the current process was started, from /proc/self/exe and /proc/self/cmdline, and
 * starts a new process from such an image with the current environment. launch neither waits for
 * the child nor keeps its id.
 */
#include "platform/app/process_image.hpp"

#include <spawn.h>

#include <fstream>
#include <iterator>
#include <system_error>

extern char** environ;

namespace vevuru::platform {

ProcessImage ProcessImage::current() {
  ProcessImage image;
  image.executable = std::filesystem::read_symlink("/proc/self/exe");
  std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
  const std::string all{std::istreambuf_iterator<char>(cmdline), std::istreambuf_iterator<char>()};
  std::size_t start = 0;
  while (start < all.size()) {
    // Arguments are NUL-terminated, so "a\0b\0" gives "a" and "b"; text after the last NUL becomes
    // one more argument.
    const std::size_t end = all.find('\0', start);
    image.arguments.push_back(all.substr(start, end - start));
    start = end == std::string::npos ? all.size() : end + 1;
  }
  return image;
}

void launch(const ProcessImage& image) {
  std::vector<char*> argv;
  for (const auto& argument : image.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  // With no recorded arguments, the executable path serves as argv[0].
  if (argv.empty()) argv.push_back(const_cast<char*>(image.executable.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error =
      posix_spawn(&child, image.executable.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0)
    throw std::system_error(error, std::generic_category(),
                            "starting " + image.executable.string());
}

}  // namespace vevuru::platform
