// Start-up to the page's first paint: from starting the shell until its window shows a pixel
// of the page's own background, on a virtual display. Prints the median of several runs.
//
//   shell_startup_bench [runs]     (starts itself on a desktop of its own when no display is set)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "shell_harness.hpp"

int main(int argc, char** argv) {
  using namespace vevuru::e2e::shell;
  ensureDisplay(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  adoptOrphans();
  const Desktop screen;
  const auto home =
      std::filesystem::temp_directory_path() / ("vevuru-startup-" + std::to_string(getpid()));
  std::vector<double> millis;
  for (int run = 0; run < runs; ++run) {
    const auto started = std::chrono::steady_clock::now();
    const Process shell = start(VEVURU_SHELL, {}, {{"XDG_DATA_HOME", home.string()}});
    const auto window = screen.waitForWindow(shell.pid, 30s);
    const bool painted = window && screen.waitForPixelWhere(*window, 2, 2, isPageBackground);
    const auto elapsed =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    if (window) screen.close(*window);
    shell.waitForExit();
    if (!painted) {
      std::fprintf(stderr, "run %d: the page never painted\n", run);
      return 1;
    }
    millis.push_back(elapsed.count());
  }
  std::filesystem::remove_all(home);
  std::sort(millis.begin(), millis.end());
  std::printf("start-up to first paint: median %.0f ms, min %.0f ms, max %.0f ms over %d runs\n",
              millis[millis.size() / 2], millis.front(), millis.back(), runs);
  return 0;
}
