#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/headless_race.h"

namespace CLI {
class App;
}

namespace quillrun {

struct BalanceOptions {
    std::string contentDir;
    std::vector<int> levels;  // empty: every level
    int races = 20;           // a level
    int jobs = 0;             // 0: one a core
    std::uint64_t seed = 0;   // the first race's; each next race takes the next seed
    std::string reportFile = "balance-report.html";
    bool scaling = false;  // also time the batch on 1, 2, 4 and every core
};

// Every race of a batch, level by level, in seed order whatever the number of jobs.
struct BalanceRun {
    std::vector<int> levels;
    std::vector<std::string> scenes;
    int winningPlace = 1;
    std::vector<std::vector<RaceResult>> races;  // [level][race]
};

// `count` tasks over `jobs` threads of their own; `task(i)` runs each index once, on any of
// them. `progress(done)` is called on the calling thread as tasks finish. The first exception
// a task throws is thrown here once all have stopped.
void RunParallel(int count, int jobs, const std::function<void(int)>& task,
                 const std::function<void(int)>& progress = {});

// The races of `levels`, `races` each from `seed` on, each in an engine of its own.
BalanceRun RunBalance(const engine::ProjectSettings& project, const std::vector<int>& levels,
                      int races, std::uint64_t seed, int jobs,
                      const std::function<void(int)>& progress = {});

// The table the command prints, and the report: one HTML page with its plots drawn in SVG.
std::string BalanceTable(const BalanceRun& run);
std::string BalanceReport(const BalanceRun& run);

// The numbers of jobs `--scaling` times the batch on: 1, 2, 4 and one a core, each once a
// round.
std::vector<int> ScalingJobCounts(int cores);

void AddBalanceCommand(CLI::App& app, BalanceOptions& options);
int RunBalanceCommand(const BalanceOptions& options, std::ostream& out, std::ostream& errors);

}  // namespace quillrun
