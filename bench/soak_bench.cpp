// The soak: an hour of simulated races back to back, 100 runners each (the level's own and
// copies of its first computer runner), raced by the bot headless. Each simulated minute it
// samples the resident memory and the object table; after each race, the object table again
// (every race's engine is gone by then, so it must come back to where it started). It fails
// (exit 1) on a log error or on objects left behind by a race.
//
//   build/release/bench/soak_bench [--minutes M] [--runners N] [--level L]

#include <fmt/core.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/headless_race.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace {

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

// Errors and warnings counted, the first few errors kept to be shown.
class LogCount : public engine::LogSink {
public:
    LogCount() { engine::Log::AddSink(this); }
    ~LogCount() override { engine::Log::RemoveSink(this); }
    void Write(const engine::LogEntry& entry) override {
        if (entry.level == engine::LogLevel::Warning) ++warnings;
        if (entry.level != engine::LogLevel::Error) return;
        if (++errors <= 5) first.push_back(entry.text);
    }
    int errors = 0, warnings = 0;
    std::vector<std::string> first;
};

int Argument(int argc, char** argv, const char* name, int fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    const int minutes = Argument(argc, argv, "--minutes", 60);
    const int runners = Argument(argc, argv, "--runners", 100);
    const int level = Argument(argc, argv, "--level", 0);
    const char* dir = std::getenv("QUILLFEN_CONTENT_DIR");
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    LogCount log;

    quillrun::RaceSetup setup;
    setup.project = engine::LoadProject(dir && *dir ? dir : QUILLFEN_CONTENT_DIR);
    setup.scene = quillrun::LevelScene(setup.project, level);
    setup.level = level;
    setup.bot = true;
    setup.runners = runners;
    const std::size_t idleObjects = engine::ObjectTable::LiveCount();

    double simulated = 0;  // seconds of the races before this one
    int nextMinute = 1, races = 0;
    double firstMinuteMiB = 0, lastMiB = 0, peakMiB = 0;
    std::size_t leftBehind = 0;
    fmt::print("{:>6} {:>6} {:>10} {:>9} {:>7}\n", "minute", "races", "resident", "objects",
               "errors");
    setup.afterFrame = [&](double raceSeconds) {
        if (simulated + raceSeconds + 1e-9 < 60.0 * nextMinute) return;
        lastMiB = ResidentMiB();
        peakMiB = std::max(peakMiB, lastMiB);
        if (nextMinute == 1) firstMinuteMiB = lastMiB;
        fmt::print("{:>6} {:>6} {:>7.1f} MiB {:>9} {:>7}\n", nextMinute, races, lastMiB,
                   engine::ObjectTable::LiveCount(), log.errors);
        std::fflush(stdout);
        ++nextMinute;
    };
    while (simulated < 60.0 * minutes) {
        setup.seed = static_cast<std::uint64_t>(races);
        const quillrun::RaceResult result = quillrun::RunRace(setup);
        simulated += result.seconds;
        ++races;
        const std::size_t live = engine::ObjectTable::LiveCount();
        if (live != idleObjects) leftBehind = std::max(leftBehind, live - idleObjects);
    }
    fmt::print(
        "{} races, {:.0f} simulated minutes, {} runners a race: resident {:.1f} MiB at the first "
        "minute, {:.1f} MiB at the last, {:.1f} MiB at most; objects between races {} (at rest "
        "{}); {} log errors, {} warnings\n",
        races, simulated / 60, runners, firstMinuteMiB, lastMiB, peakMiB,
        leftBehind == 0 ? "back to rest each time" : fmt::format("{} left behind", leftBehind),
        idleObjects, log.errors, log.warnings);
    for (const std::string& error : log.first) fmt::print("  error: {}\n", error);
    return log.errors == 0 && leftBehind == 0 ? 0 : 1;
}
