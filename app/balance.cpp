/*
 * Races the bot over a batch of levels and seeds on several threads, then turns the results into a
 * printed table, an HTML report and, on request, a timing of the batch on different numbers of
 * jobs. RunBalanceCommand drives it: it checks the folders and levels, has RunBalance spread the
 * races over RunParallel, and hands the finished BalanceRun to BalanceTable and BalanceReport.
 * Both reduce a level's races through Tally, so they agree on what counts as a win, a fall or a
 * finish. Worker threads store results without a lock, since each race has a slot of its own.
 */
#include "app/balance.h"

#include <fmt/core.h>
#include <sched.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <ostream>
#include <thread>

#include "app/content_dir.h"
#include "app/number_checks.h"
#include "engine/content/json_file.h"
#include "engine/core/log.h"

namespace quillrun {
namespace {

// The exit code for arguments that cannot be used; a failure to load, race or write gives 1.
constexpr int kUsageError = 2;

// The cores this process may run on (a CPU mask narrows the machine's), one race on each.
int AllCores() {
    cpu_set_t cores;
    // The call fails, for one, when the kernel's mask is larger than cpu_set_t. The fallback may
    // report 0 when the number is unknown, so both ways are held to at least 1.
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0) return std::max(1, CPU_COUNT(&cores));
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

// With 8 cores this gives 1, 2, 4, 8; with 2 cores the list sorts to 1, 2, 2, 4 and becomes 1, 2,
// 4. The first count is 1 for any input, and ReportScaling relies on that for its base rate.
std::vector<int> ScalingJobCounts(int cores) {
    std::vector<int> counts = {1, 2, 4, std::max(1, cores)};
    std::sort(counts.begin(), counts.end());
    // std::unique only drops equal neighbours, so the sort has to come first.
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    return counts;
}

namespace {

// The batch raced again on each number of jobs `ScalingJobCounts` gives, in rounds: each count
// once a round, the rounds one after another, each count keeping its fastest round. On a shared
// machine a neighbour can slow a round down, never speed one up, and taking the counts in turn
// spreads a busy spell over all of them instead of one.
constexpr int kScalingRounds = 3;

// Runs the whole batch kScalingRounds times for each count and throws the race results away,
// keeping only wall times. A run on 4 cores therefore costs nine more batches: three counts, three
// rounds.
void ReportScaling(const engine::ProjectSettings& project, const std::vector<int>& levels,
                   int races, std::uint64_t seed, std::ostream& out) {
    const int cores = AllCores();
    const std::vector<int> counts = ScalingJobCounts(cores);
    // Infinity here and 0 below let the first round set both the fastest and the slowest time
    // without a special case.
    std::vector<double> fastest(counts.size(), std::numeric_limits<double>::infinity());
    std::vector<double> slowest(counts.size(), 0.0);
    for (int round = 0; round < kScalingRounds; ++round) {
        for (std::size_t i = 0; i < counts.size(); ++i) {
            const auto begin = std::chrono::steady_clock::now();
            (void)RunBalance(project, levels, races, seed, counts[i]);
            const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - begin;
            fastest[i] = std::min(fastest[i], wall.count());
            slowest[i] = std::max(slowest[i], wall.count());
        }
    }
    const double total = static_cast<double>(levels.size()) * races;
    out << fmt::format("the fastest of {} rounds, each number of jobs timed once a round:\n",
                       kScalingRounds);
    // Every speed-up below is measured against this rate, in races a second.
    const double one = total / fastest.front();  // the counts start at one job
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const int k = counts[i];
        const double rate = total / fastest[i];
        // More jobs than cores can at best keep every core busy.
        const int ideal = std::min(k, cores);
        // Example: one job runs 10 races a second and 4 jobs run 15 on 2 cores. That is 1.50 times
        // one job's rate and, with an ideal of 2, 75% of it; the note about the cores is added
        // because 2 is less than 4.
        out << fmt::format(
            "jobs {:>3}: {:7.2f} races a second, {:.2f} times one job's ({:.0f}% of {}{}); "
            "its slowest round {:.2f} a second\n",
            k, rate, rate / one, 100 * rate / one / ideal, ideal,
            ideal < k ? ", the cores there are" : "", total / slowest[i]);
    }
}

// ---- Statistics of one level's races -------------------------------------------------------

struct RunnerTally {
    // All but stuns count races, not events: a runner stunned 0, 2 and 3 times in three races has
    // stunned 2 and stuns 5.
    int wins = 0, falls = 0, stunned = 0, stuns = 0;
};

// One level's races reduced to what the table and the plots need. The times hold finished races
// only, so their number equals finished and can be below races.
struct LevelStats {
    int races = 0;
    std::vector<int> places;    // [place - 1]: how many races the player placed there
    std::vector<double> times;  // the player's finish times, sorted
    // A win needs a finish time, so won never exceeds finished.
    int won = 0, finished = 0;
    // The map's order by name also fixes the order of the rows in the table and the chart,
    // whatever order the runners finished in.
    std::map<std::string, RunnerTally> computers;  // by name
};

// Makes one pass over a level's races. Places count from 1, and each playerPlace must lie within
// its race's number of runners, as it is used as an index.
LevelStats Tally(const std::vector<RaceResult>& races, int winningPlace) {
    LevelStats stats;
    stats.races = static_cast<int>(races.size());
    for (const RaceResult& race : races) {
        // Grows to the largest field met so far. Resizing keeps the earlier counts and adds zeros,
        // and it must come before the count below.
        if (stats.places.size() < race.runners.size()) stats.places.resize(race.runners.size());
        ++stats.places[static_cast<std::size_t>(race.playerPlace - 1)];
        // The level is decided at the finish line: a player who never gets there has not won.
        if (race.Player().time && race.playerPlace <= winningPlace) ++stats.won;
        if (const auto& time = race.Player().time) {
            stats.times.push_back(*time);
            ++stats.finished;
        }
        for (const RunnerResult& runner : race.runners) {
            if (runner.player) continue;
            RunnerTally& tally = stats.computers[runner.name];
            if (runner.place == 1) ++tally.wins;
            // A runner who both fell and was killed in one race counts once.
            if (runner.fell || runner.killed) ++tally.falls;
            if (runner.stuns > 0) ++tally.stunned;
            tally.stuns += runner.stuns;
        }
    }
    // Quantile, and the readers that take front and back as the extremes, need the times in rising
    // order.
    std::sort(stats.times.begin(), stats.times.end());
    return stats;
}

double Quantile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const double at = q * static_cast<double>(sorted.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    // At q 1, or with a single value, low is already the last index, and the cap keeps high from
    // passing it.
    const std::size_t high = std::min(low + 1, sorted.size() - 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - static_cast<double>(low));
}

double Percent(int part, int whole) {
    // The 100.0 makes this a floating-point division: 3 of 8 is 37.5. No races at all gives 0.
    return whole == 0 ? 0.0 : 100.0 * part / whole;
}

// Replaces the characters that HTML and SVG text would read as markup. It reads the input once and
// appends to a new string, so an ampersand it writes itself is not escaped again. Escaping a text
// twice would show the entities to the reader.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// ---- The report's plots ---------------------------------------------------------------------

constexpr const char* kColours[] = {"#3b6fb6", "#d9822b", "#4f9d69", "#b84a62", "#7a5aa6"};

// Bars of the player's places, one chart a level.
std::string PlacesChart(const LevelStats& stats, int winningPlace) {
    const int width = 360, height = 200, left = 36, bottom = 28, top = 12;
    const int n = static_cast<int>(stats.places.size());
    const int most = std::max(1, *std::max_element(stats.places.begin(), stats.places.end()));
    // The room between the margins is shared evenly: five places get (360 - 36 - 8) / 5 = 63.2
    // units each.
    const double slot = static_cast<double>(width - left - 8) / std::max(1, n);
    std::string svg =
        fmt::format("<svg width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\">", width,
                    height, width, height);
    const int plot = height - bottom - top;
    for (int i = 0; i < n; ++i) {
        // Bars scale to the commonest place, which fills the plot's 160 units. If that place was
        // taken 10 times, one taken 4 times is 64 high.
        const double h =
            plot * static_cast<double>(stats.places[static_cast<std::size_t>(i)]) / most;
        // A bar takes 70% of its slot with 15% free on either side, so x + slot * 0.35 below is
        // the bar's middle, where its labels are centred.
        const double x = left + i * slot + slot * 0.15;
        // SVG's y grows downward, so a bar starts at top + plot - h to stand on the baseline.
        // Winning places get a different colour from the rest.
        svg += fmt::format(
            "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" fill=\"{}\">"
            "<title>place {}: {} races</title></rect>",
            x, top + plot - h, slot * 0.7, h, i + 1 <= winningPlace ? kColours[2] : kColours[3],
            i + 1, stats.places[static_cast<std::size_t>(i)]);
        svg += fmt::format(
            "<text x=\"{:.1f}\" y=\"{}\" font-size=\"11\" text-anchor=\"middle\">{}</text>",
            x + slot * 0.35, height - bottom + 14, i + 1);
        if (stats.places[static_cast<std::size_t>(i)] > 0) {
            svg += fmt::format(
                "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"10\" text-anchor=\"middle\">{}</text>",
                x + slot * 0.35, top + plot - h - 2, stats.places[static_cast<std::size_t>(i)]);
        }
    }
    svg += fmt::format("<line x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" stroke=\"#444\"/>", left,
                       top + plot, width - 8, top + plot);
    svg += fmt::format(
        "<text x=\"{}\" y=\"{}\" font-size=\"11\" text-anchor=\"middle\">the player's place</text>",
        (left + width) / 2, height - 2);
    return svg + "</svg>";
}

// Every level's finish times side by side: a box from the first to the third quartile, the
// median across it, whiskers to the extremes and a dot a race.
std::string TimesChart(const std::vector<LevelStats>& levels,
                       const std::vector<std::string>& names) {
    // Start values beyond any expected time, so the first level with finishers replaces them.
    double lo = 1e9, hi = 0;
    for (const LevelStats& s : levels) {
        if (s.times.empty()) continue;
        lo = std::min(lo, s.times.front());
        hi = std::max(hi, s.times.back());
    }
    // True when no level has a finisher, or when all finish times are equal. A lone time of 42.3
    // then gets an axis from 0 to 45, and no times at all an axis from 0 to 5, once the bounds are
    // rounded below.
    if (hi <= lo) {
        lo = 0;
        hi = std::max(hi, 1.0);
    }
    // Widens the range to multiples of 5, to match the grid: 41.2 to 58.7 becomes 40 to 60. The
    // bounds still differ afterwards, so X does not divide by zero.
    lo = std::floor(lo / 5) * 5;
    hi = std::ceil(hi / 5) * 5;
    const int left = 48, top = 12, rowHeight = 48;
    const int width = 720, height = top + rowHeight * static_cast<int>(levels.size()) + 36;
    // Maps seconds to a horizontal position. On an axis from 40 to 60, 40 falls at 48, 50 at 376
    // and 60 at 704.
    const auto X = [&](double t) { return left + (width - left - 16) * (t - lo) / (hi - lo); };
    std::string svg =
        fmt::format("<svg width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\">", width,
                    height, width, height);
    // The small slack keeps the grid line at hi itself should a sum fall slightly off.
    for (double t = lo; t <= hi + 1e-9; t += 5) {
        svg += fmt::format(
            "<line x1=\"{0:.1f}\" y1=\"{1}\" x2=\"{0:.1f}\" y2=\"{2}\" stroke=\"#ddd\"/>"
            "<text x=\"{0:.1f}\" y=\"{3}\" font-size=\"10\" text-anchor=\"middle\">{4:.0f}</text>",
            X(t), top, height - 30, height - 18, t);
    }
    svg += fmt::format(
        "<text x=\"{}\" y=\"{}\" font-size=\"11\" text-anchor=\"middle\">the player's finish time, "
        "seconds</text>",
        (left + width) / 2, height - 4);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelStats& s = levels[i];
        // The middle of the level's row; the box reaches 10 units to either side of it and the
        // dots sit 15 below it, clear of the box.
        const double y = top + rowHeight * static_cast<double>(i) + rowHeight / 2.0;
        svg += fmt::format("<text x=\"4\" y=\"{:.1f}\" font-size=\"11\">{}</text>", y + 4,
                           Escape(names[i]));
        // A level nobody finished keeps its row and label but gets no box, so rows still line up
        // with the levels.
        if (s.times.empty()) continue;
        const double q1 = Quantile(s.times, 0.25), q2 = Quantile(s.times, 0.5),
                     q3 = Quantile(s.times, 0.75);
        // Colours repeat after the last one in the list, so any number of levels can be drawn.
        const char* colour = kColours[i % std::size(kColours)];
        svg += fmt::format(
            "<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#444\"/>",
            X(s.times.front()), y, X(s.times.back()), y);
        // The width is at least 1 so that the box stays visible when both quartiles are the same.
        svg += fmt::format(
            "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"20\" fill=\"{}\" "
            "fill-opacity=\"0.35\" stroke=\"{}\"/>",
            X(q1), y - 10, std::max(1.0, X(q3) - X(q1)), colour, colour);
        svg += fmt::format(
            "<line x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"#000\" "
            "stroke-width=\"2\"/>",
            X(q2), y - 10, y + 10);
        for (double t : s.times) {
            svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"2\" fill=\"{}\"/>", X(t),
                               y + 15, colour);
        }
    }
    return svg + "</svg>";
}

// For each computer runner, the share of races it won, fell (or died) in and was stunned in.
std::string ComputersChart(const LevelStats& stats) {
    const int left = 70, top = 8, rowHeight = 30, width = 420;
    const int height = top + rowHeight * static_cast<int>(stats.computers.size()) + 40;
    // Maps 0 to 100 percent onto 70 to 408, so 50% ends at 239. The bars subtract left again to
    // get their width.
    const auto X = [&](double percent) { return left + (width - left - 12) * percent / 100.0; };
    std::string svg =
        fmt::format("<svg width=\"{}\" height=\"{}\" viewBox=\"0 0 {} {}\" role=\"img\">", width,
                    height, width, height);
    int row = 0;
    for (const auto& [name, tally] : stats.computers) {
        const double y = top + rowHeight * row++;
        svg += fmt::format("<text x=\"2\" y=\"{:.1f}\" font-size=\"11\">{}</text>", y + 16,
                           Escape(name));
        // The shares are of the level's races and overlap: a runner may win a race it was stunned
        // in, so the three need not add up to 100.
        const double values[] = {Percent(tally.wins, stats.races),
                                 Percent(tally.falls, stats.races),
                                 Percent(tally.stunned, stats.races)};
        const char* what[] = {"won", "fell", "stunned"};
        for (int k = 0; k < 3; ++k) {
            // Three bars of 8 units, starting 4 below the row's top, fill up to 28 of its 30
            // units.
            svg += fmt::format(
                "<rect x=\"{}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"8\" fill=\"{}\">"
                "<title>{} {}: {:.0f}% of races</title></rect>",
                left, y + 4 + 8 * k, X(values[k]) - left, kColours[k], name, what[k], values[k]);
        }
    }
    const double legend = height - 20;
    // These labels must keep the order of the values above, as both take their colour from the
    // same index.
    const char* what[] = {"won", "fell or died", "stunned at least once"};
    for (int k = 0; k < 3; ++k) {
        svg += fmt::format(
            "<rect x=\"{}\" y=\"{:.1f}\" width=\"10\" height=\"10\" fill=\"{}\"/>"
            "<text x=\"{}\" y=\"{:.1f}\" font-size=\"11\">{}</text>",
            left + 120 * k, legend, kColours[k], left + 120 * k + 14, legend + 9, what[k]);
    }
    for (int p = 0; p <= 100; p += 25) {
        svg += fmt::format(
            "<text x=\"{:.1f}\" y=\"{:.1f}\" font-size=\"9\" text-anchor=\"middle\">{}%</text>",
            X(p), legend - 6, p);
    }
    return svg + "</svg>";
}

}  // namespace

// Workers take indexes from a shared counter while the calling thread waits on the condition
// variable and reports. The counts of finished tasks and running threads and the first failure
// change only under the lock. The task itself runs outside it and must be fit to run on several
// threads at once.
void RunParallel(int count, int jobs, const std::function<void(int)>& task,
                 const std::function<void(int)>& progress) {
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable changed;
    int done = 0;
    // Never more threads than tasks: 8 jobs for 3 tasks start 3. With no tasks, one thread still
    // starts, finds nothing and ends; the inner max keeps clamp's upper bound from falling below
    // its lower one.
    const int threadCount = std::clamp(jobs, 1, std::max(1, count));
    int running = threadCount;
    std::exception_ptr failure;
    const auto work = [&] {
        // The atomic increment hands each index to one thread, so quick threads simply take more
        // of them. Going past count is harmless.
        for (int i = next++; i < count; i = next++) {
            std::exception_ptr failed;
            try {
                task(i);
            } catch (...) {
                failed = std::current_exception();
                next = count;  // the others stop after the task they are on
            }
            std::lock_guard hold(lock);
            // Later failures are dropped; a failed task still counts as done.
            if (failed && !failure) failure = failed;
            ++done;
            changed.notify_one();
        }
        std::lock_guard hold(lock);
        --running;
        changed.notify_one();
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < threadCount; ++j) threads.emplace_back(work);
    {
        std::unique_lock hold(lock);
        // No real count is -1, so progress is told at least once, even when there are no tasks.
        int told = -1;
        while (true) {
            if (progress && done != told) {
                told = done;
                // The lock is released so that slow output does not hold up workers that are
                // finishing a task.
                hold.unlock();
                progress(told);
                hold.lock();
                continue;  // more may have finished meanwhile
            }
            // Reached only when the latest count has been told, so the last progress call carries
            // the final number.
            if (running == 0) break;
            // Waiting needs no condition of its own: the loop checks everything again after each
            // wake-up, and since workers change the state under the lock, no change slips in
            // between the check and the wait.
            changed.wait(hold);
        }
    }
    // All threads must be joined before the rethrow, since destroying a joinable std::thread ends
    // the program.
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

// Flattens levels and races into one range of tasks, so threads move on to the next level without
// waiting for the last one to end. A given race of every level uses the same seed, which lets
// levels be compared on equal seeds.
BalanceRun RunBalance(const engine::ProjectSettings& project, const std::vector<int>& levels,
                      int races, std::uint64_t seed, int jobs,
                      const std::function<void(int)>& progress) {
    BalanceRun run;
    run.levels = levels;
    run.winningPlace = WinningPlace(project);
    for (int level : levels) run.scenes.push_back(LevelScene(project, level));
    // All slots exist before the first thread starts. The vectors must not grow while races run,
    // as that would move results other threads are writing.
    run.races.assign(levels.size(), std::vector<RaceResult>(static_cast<std::size_t>(races)));
    const int count = static_cast<int>(levels.size()) * races;
    RunParallel(
        count, jobs,
        [&](int index) {
            // With 20 races a level, index 47 is race 7 of the third level in the list and runs
            // with seed + 7.
            const auto level = static_cast<std::size_t>(index / races);
            const int race = index % races;
            RaceSetup setup;
            setup.project = project;
            setup.scene = run.scenes[level];
            setup.level = levels[level];
            setup.seed = seed + static_cast<std::uint64_t>(race);
            setup.bot = true;
            // Each race writes its own entry: the order is the seeds', whatever the jobs.
            run.races[level][static_cast<std::size_t>(race)] = RunRace(setup);
        },
        progress);
    return run;
}

std::string BalanceTable(const BalanceRun& run) {
    std::string text;
    for (std::size_t i = 0; i < run.levels.size(); ++i) {
        const LevelStats s = Tally(run.races[i], run.winningPlace);
        text += fmt::format(
            "level {} ('{}'): {} races, the bot won {:.0f}% (a place of {} or better), finished "
            "{:.0f}%\n",
            run.levels[i], run.scenes[i], s.races, Percent(s.won, s.races), run.winningPlace,
            Percent(s.finished, s.races));
        text += "  the player's places:";
        for (std::size_t p = 0; p < s.places.size(); ++p)
            text += fmt::format(" {}:{}", p + 1, s.places[p]);
        text += "\n";
        // With no finishers the line is left out, since Quantile's 0 would read as a real time.
        if (!s.times.empty()) {
            text += fmt::format("  finish time: min {:.2f} s, median {:.2f} s, max {:.2f} s\n",
                                s.times.front(), Quantile(s.times, 0.5), s.times.back());
        }
        text += fmt::format("  {:<10} {:>6} {:>6} {:>8} {:>6}\n", "runner", "wins", "falls",
                            "stunned", "stuns");
        for (const auto& [name, t] : s.computers) {
            text += fmt::format("  {:<10} {:>5.0f}% {:>5.0f}% {:>7.0f}% {:>6}\n", name,
                                Percent(t.wins, s.races), Percent(t.falls, s.races),
                                Percent(t.stunned, s.races), t.stuns);
        }
    }
    return text;
}

std::string BalanceReport(const BalanceRun& run) {
    // Both lists follow the order of run.levels, so one index serves for a level's stats, name,
    // scene and races.
    std::vector<LevelStats> stats;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < run.levels.size(); ++i) {
        stats.push_back(Tally(run.races[i], run.winningPlace));
        names.push_back(fmt::format("level {}", run.levels[i]));
    }
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Quillfen Runner: balance report</title><style>"
        "body{font-family:sans-serif;margin:24px;color:#222}table{border-collapse:collapse}"
        "td,th{padding:2px 10px;text-align:right;border-bottom:1px solid #ddd}"
        "td:first-child,th:first-child{text-align:left}.level{display:flex;gap:32px;flex-wrap:wrap}"
        "</style></head><body>\n<h1>Balance report</h1>\n";
    const int races = run.races.empty() ? 0 : static_cast<int>(run.races.front().size());
    // The first seed is read back from the first result; a run without races shows 0 for both
    // numbers.
    html += fmt::format(
        "<p>{} races a level, played by the bot from seed {} on; a level is won with a place of {} "
        "or better.</p>\n",
        races, run.races.empty() || run.races.front().empty() ? 0 : run.races.front().front().seed,
        run.winningPlace);
    html +=
        "<table><tr><th>level</th><th>scene</th><th>won</th><th>finished</th><th>median place</th>"
        "<th>median time</th><th>fastest</th><th>slowest</th></tr>\n";
    for (std::size_t i = 0; i < stats.size(); ++i) {
        const LevelStats& s = stats[i];
        // Turned into doubles for Quantile, so places 1 and 2 give a median of 1.5. Unlike the
        // times, these include races the player did not finish.
        std::vector<double> places;
        for (const RaceResult& race : run.races[i]) places.push_back(race.playerPlace);
        std::sort(places.begin(), places.end());
        html += fmt::format(
            "<tr><td>{}</td><td>{}</td><td>{:.0f}%</td><td>{:.0f}%</td><td>{:.1f}</td><td>{}</td>"
            "<td>{}</td><td>{}</td></tr>\n",
            run.levels[i], Escape(run.scenes[i]), Percent(s.won, s.races),
            Percent(s.finished, s.races), Quantile(places, 0.5),
            s.times.empty() ? "–" : fmt::format("{:.2f} s", Quantile(s.times, 0.5)),
            s.times.empty() ? "–" : fmt::format("{:.2f} s", s.times.front()),
            s.times.empty() ? "–" : fmt::format("{:.2f} s", s.times.back()));
    }
    html += "</table>\n<h2>The player's finish times</h2>\n" + TimesChart(stats, names) + "\n";
    for (std::size_t i = 0; i < stats.size(); ++i) {
        html += fmt::format(
            "<h2>Level {} ('{}')</h2>\n<div class=\"level\"><div><h3>The player's place</h3>",
            run.levels[i], Escape(run.scenes[i]));
        html += PlacesChart(stats[i], run.winningPlace);
        html += "</div><div><h3>The computer runners</h3>" + ComputersChart(stats[i]) +
                "</div></div>\n";
    }
    return html + "</body></html>\n";
}

// The options are bound by reference and filled in when the app parses, so the object must live at
// least until then.
void AddBalanceCommand(CLI::App& app, BalanceOptions& options) {
    CLI::App* balance = app.add_subcommand(
        "balance", "Race the bot many times a level, in parallel, and report how each level plays");
    balance->add_option("--content", options.contentDir,
                        "Content folder (default: $QUILLFEN_CONTENT_DIR, else ./content when it "
                        "has a project.json, else the built-in content)");
    // The range only turns away negative and absurd numbers. Whether a level exists depends on the
    // project, which RunBalanceCommand checks once it is loaded.
    balance
        ->add_option("--levels", options.levels,
                     "The levels to race, counted from 0 (default: all)")
        ->check(CLI::Range(0, 1000000));
    balance->add_option("--races", options.races, "Races a level")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    // Since 0 is refused here, it can only be the default, which RunBalanceCommand reads as one
    // job a core.
    balance->add_option("--jobs", options.jobs, "Races at once (default: one a core)")
        ->check(CLI::Range(1, 1024));
    balance
        ->add_option("--seed", options.seed, "The first race's seed; each next race takes the next")
        ->check(WholeNumber())
        ->capture_default_str();
    balance->add_option("--report", options.reportFile, "Where the HTML report goes")
        ->capture_default_str();
    balance->add_flag("--scaling", options.scaling,
                      "Also race the whole batch on 1, 2, 4 jobs and one a core, each once a "
                      "round for three rounds, and say how many races each ran a wall second "
                      "in its fastest round");
}

// Checks the cheap things first: content folder, report folder, project, then levels, so a mistake
// shows before any race runs. Returns 0 on success, 2 for a bad report folder or level, and 1 for
// other failures.
int RunBalanceCommand(const BalanceOptions& options, std::ostream& out, std::ostream& errors) {
    const std::filesystem::path contentDir = ContentDir(options.contentDir);
    if (const std::string refused = CheckContentFolder(contentDir); !refused.empty()) {
        errors << refused << '\n';
        return 1;
    }
    {
        // Said before the races rather than after them.
        const std::filesystem::path folder =
            std::filesystem::absolute(options.reportFile).parent_path();
        std::error_code ignored;
        // The overload with an error code does not throw; a folder that cannot be examined is
        // treated as missing.
        if (!std::filesystem::is_directory(folder, ignored)) {
            errors << "--report: the folder " << folder.string() << " does not exist\n";
            return kUsageError;
        }
    }
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    engine::ProjectSettings project;
    std::vector<int> levels = options.levels;
    try {
        project = engine::LoadProject(contentDir);
        const std::size_t count = LevelScenes(project).size();
        if (levels.empty())
            for (std::size_t i = 0; i < count; ++i) levels.push_back(static_cast<int>(i));
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    try {
        // Looks up every level for its exception alone, so that a bad number is reported against
        // --levels with the usage code instead of failing later in RunBalance.
        for (int level : levels) (void)LevelScene(project, level);
    } catch (const std::exception& error) {
        errors << "--levels: " << Describe(error) << '\n';
        return kUsageError;
    }
    const int jobs = options.jobs > 0 ? options.jobs : AllCores();
    const int total = static_cast<int>(levels.size()) * options.races;
    const bool terminal = ::isatty(STDOUT_FILENO) == 1;
    // Redraws one line in place by returning to its start. With 20 of 80 races done it shows 10
    // marks and 30 spaces. When output is not a terminal it draws nothing, which keeps carriage
    // returns out of files and pipes.
    const auto bar = [&](int done) {
        if (!terminal) return;
        constexpr int kWidth = 40;
        const int filled = total == 0 ? kWidth : done * kWidth / total;
        out << fmt::format("\r[{}{}] {}/{} races",
                           std::string(static_cast<std::size_t>(filled), '#'),
                           std::string(static_cast<std::size_t>(kWidth - filled), ' '), done, total)
            << std::flush;
        // Blanks the finished bar so that the table starts on a clean line.
        if (done == total) out << "\r" << std::string(kWidth + 30, ' ') << "\r" << std::flush;
    };
    BalanceRun run;
    try {
        const auto start = std::chrono::steady_clock::now();
        // RunParallel calls the bar on this thread, so the workers never write to out.
        run = RunBalance(project, levels, options.races, options.seed, jobs, bar);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        out << BalanceTable(run);
        out << fmt::format("{} races on {} jobs in {:.2f} s of wall time: {:.1f} races a second\n",
                           total, jobs, took.count(), total / took.count());
        // Comes after the table, so the results are already printed when the batch is raced again.
        if (options.scaling) ReportScaling(project, levels, options.races, options.seed, out);
    } catch (const std::exception& error) {
        errors << Describe(error) << '\n';
        return 1;
    }
    try {
        // Written last: if this fails the command returns 1, but the table has already been
        // printed.
        engine::WriteFileAtomically(options.reportFile, BalanceReport(run));
    } catch (const std::exception& error) {
        errors << "--report: " << error.what() << '\n';
        return 1;
    }
    out << "the report is in " << options.reportFile << '\n';
    return 0;
}

}  // namespace quillrun
