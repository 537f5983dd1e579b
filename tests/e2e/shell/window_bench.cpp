// Start-up in the real window: the product page against the floor page (the same book fetched,
// the same sql.js module started and the same two statements run, and nothing else), each served
// by the same shell build on a virtual display. Runs alternate between the two, each with a data
// folder of its own; figures are medians on the page's own clock, from the navigation's start.
// The ratios are what to read: both pages share one machine at one time. Below them, where each
// page's time went: its own steps and paints, and the shell's start up to the navigation.
//
//   shell_window_bench [runs]     (starts itself on a desktop of its own when no display is set)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell_harness.hpp"

namespace {

using namespace vevuru::e2e::shell;
namespace fs = std::filesystem;

// What one run's watcher wrote, by name; each name's values over the runs.
using Figures = std::map<std::string, std::vector<double>>;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One start of a shell until its page reports ready; false when it failed or never did.
bool startOnce(const fs::path& shell, const fs::path& folder, Figures& figures) {
  fs::create_directories(folder);
  const fs::path timingsFile = folder / "timings.json";
  const Process process = start(shell, {},
                                {{"XDG_DATA_HOME", (folder / "data").string()},
                                 {"VEVURU_BENCH_TIMINGS", timingsFile.string()}},
                                folder / "shell.log");
  const auto code = process.waitForExit(60s);
  std::ifstream in(timingsFile);
  const auto timings = nlohmann::json::parse(in, nullptr, false);
  if (code != 0 || !timings.is_object() || !timings.contains("ready") ||
      !timings.contains("fetch")) {
    std::fprintf(stderr, "%s: no start-up timings (exit %d): %s\n", shell.filename().c_str(),
                 code.value_or(-1), timings.is_discarded() ? "" : timings.dump().c_str());
    return false;
  }
  for (const auto& [name, value] : timings.items()) {
    if (value.is_number()) figures[name].push_back(value.get<double>());
  }
  return true;
}

// Reading the book file from the page cache: the rate its bytes could reach the page at.
double fileReadMillis(const fs::path& file) {
  std::vector<double> millis;
  std::string bytes(fs::file_size(file), '\0');
  for (int i = 0; i < 5; ++i) {
    const auto started = std::chrono::steady_clock::now();
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<long>(bytes.size()));
    millis.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count());
  }
  return median(millis);
}

double megabytesPerSecond(double bytes, double millis) { return bytes / 1e6 / (millis / 1e3); }

void row(const char* label, double millis) { std::printf("  %-46s %8.1f ms\n", label, millis); }

void rateRow(const char* label, double bytes, double millis) {
  std::printf("  %-46s %8.1f ms  %6.0f MB/s\n", label, millis, megabytesPerSecond(bytes, millis));
}

// Every other figure that either page reported, in the order they came on the product page (or
// the floor, for what only the floor has): its steps and paints, side by side.
void breakdown(const Figures& product, const Figures& floor) {
  const std::set<std::string> shownAbove{"ready", "pageFetch", "fetch", "fetchedBytes"};
  std::vector<std::pair<double, std::string>> order;
  for (const auto* figures : {&product, &floor}) {
    for (const auto& [name, values] : *figures) {
      if (shownAbove.contains(name) || (figures == &floor && product.contains(name))) continue;
      order.emplace_back(median(values), name);
    }
  }
  std::sort(order.begin(), order.end());
  const auto cell = [](const Figures& figures, const std::string& name) {
    const auto it = figures.find(name);
    return it == figures.end() ? std::string("-") : std::to_string(std::lround(median(it->second)));
  };
  std::printf("Where the time goes (ms from the navigation's start)      product    floor\n");
  for (const auto& [at, name] : order) {
    std::printf("  %-54s %8s %8s\n", name.c_str(), cell(product, name).c_str(),
                cell(floor, name).c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  ensureDisplay(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  adoptOrphans();
  const fs::path work = fs::temp_directory_path() / ("vevuru-window-" + std::to_string(getpid()));

  Figures product, floor;
  for (int run = 0; run < runs; ++run) {
    // Alternating, so that a slower spell of the machine falls on both pages alike.
    const std::string n = std::to_string(run);
    if (!startOnce(VEVURU_TIMED_SHELL, work / ("product-" + n), product) ||
        !startOnce(VEVURU_FLOOR_SHELL, work / ("floor-" + n), floor)) {
      std::fprintf(stderr, "run %d failed; the shells' logs are in %s\n", run, work.c_str());
      return 1;
    }
  }
  fs::remove_all(work);

  std::vector<double> fetches = product["fetch"];
  fetches.insert(fetches.end(), floor["fetch"].begin(), floor["fetch"].end());
  const double bookBytes = median(product["fetchedBytes"]);
  const double productReady = median(product["ready"]), floorReady = median(floor["ready"]);
  std::printf("Start-up in the real window, %d runs of each page, alternating (medians)\n", runs);
  row("product: navigation -> book ready", productReady);
  row("floor: navigation -> book ready", floorReady);
  std::printf("  %-46s %8.2fx\n", "ratio product / floor", productReady / floorReady);
  if (product.contains("pageFetch"))
    row("product: its book fetch during start-up", median(product["pageFetch"]));
  rateRow("the book over the private scheme, once ready", bookBytes, median(fetches));
  rateRow("the same file read from the page cache", bookBytes, fileReadMillis(VEVURU_FLOOR_BOOK));
  breakdown(product, floor);
  return 0;
}
