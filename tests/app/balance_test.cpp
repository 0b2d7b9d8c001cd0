// The balance batch: races in parallel give the very results they give one after another, and
// the table and the report come from them.

#include "app/balance.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "app/content_dir.h"

namespace {

// The two runs differ only in the last argument, the number of jobs, so any difference in the
// results comes from running in parallel.
TEST(Balance, RacesInParallelGiveTheResultsTheyGiveOneAfterAnother) {
    const engine::ProjectSettings project = engine::LoadProject(quillrun::DefaultContentDir());
    const quillrun::BalanceRun alone = quillrun::RunBalance(project, {0}, 4, 11, 1);
    const quillrun::BalanceRun together = quillrun::RunBalance(project, {0}, 4, 11, 3);
    ASSERT_EQ(together.races.size(), 1u);
    ASSERT_EQ(together.races[0].size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quillrun::ToJson(together.races[0][i]), quillrun::ToJson(alone.races[0][i]))
            << "race " << i;
        // Seeds count up from the 11 passed in: 11, 12, 13, 14. Results must therefore be listed
        // in seed order, whichever race ends first.
        EXPECT_EQ(together.races[0][i].seed, 11 + i);
    }
    // Comparing the whole text also means that the report may hold nothing that varies with the
    // job count or the time taken.
    EXPECT_EQ(quillrun::BalanceReport(together), quillrun::BalanceReport(alone));
    EXPECT_NE(quillrun::BalanceReport(alone).find("<svg"), std::string::npos);
    EXPECT_NE(quillrun::BalanceTable(alone).find("level 0 ('race'): 4 races"), std::string::npos);
}

TEST(Balance, AFailingTaskStopsTheBatchAndReachesTheCaller) {
    std::atomic<int> ran{0};
    std::vector<int> told;
    EXPECT_THROW(quillrun::RunParallel(
                     100, 1,
                     [&](int i) {
                         // Counted before the throw, so the failing task is included: with one
                         // job, tasks 0, 1 and 2 run and the count ends at 3.
                         ++ran;
                         if (i == 2) throw std::runtime_error("a refused level");
                     },
                     [&](int done) { told.push_back(done); }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 3) << "no task starts after the failure";
    // Guards the next line, as back() on an empty vector is undefined.
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), 3) << "the last progress counts every task that ran";
}

TEST(Balance, RefusesWhatItCannotRaceOrWriteBeforeRacingAtAll) {
    quillrun::BalanceOptions noSuchLevel, noSuchFolder;
    // Level 0 can be raced, as the first test does, so this checks that one bad entry refuses the
    // whole batch instead of racing the good one first.
    noSuchLevel.levels = {0, 9};
    noSuchFolder.reportFile = "/nonexistent/folder/report.html";
    const struct Case {
        quillrun::BalanceOptions options;
        std::string says;
    } cases[] = {
        {noSuchLevel, "--levels: there is no level 9"},
        {noSuchFolder, "--report: the folder /nonexistent/folder"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, errors;
        EXPECT_EQ(quillrun::RunBalanceCommand(c.options, out, errors), 2) << errors.str();
        EXPECT_NE(errors.str().find(c.says), std::string::npos) << errors.str();
        EXPECT_EQ(out.str(), "") << "nothing raced";
    }
}

// A core count of 1, 2 or 4 is already in the fixed list and adds nothing; 3 is put in its sorted
// place and 15 goes last. The fixed counts stay even when they exceed the cores, as with 1.
TEST(Balance, ScalingTimesOneTwoFourAndEveryCoreEachOnce) {
    const struct Case {
        int cores;
        std::vector<int> jobs;
    } cases[] = {
        {1, {1, 2, 4}}, {2, {1, 2, 4}}, {4, {1, 2, 4}}, {3, {1, 2, 3, 4}}, {15, {1, 2, 4, 15}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(quillrun::ScalingJobCounts(c.cores), c.jobs) << c.cores << " cores";
}

}  // namespace
