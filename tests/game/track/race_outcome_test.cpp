/*
 * Checks that an armed outcome turns the player's progression and rank into one won or lost event.
 * Progression and rank are plain variables that the tests write by hand, and each Tick lets the
 * component look at them. A finish counts only as a crossing: progression has to be seen below 1
 * after arming and then reach it.
 */
#include "game/track/race_outcome.h"

#include <gtest/gtest.h>

#include "engine/content/asset_database.h"
#include "framework/scriptable/variables.h"
#include "support/engine_fixture.h"

namespace {

using Quillfen::References::FloatReference;
using Quillfen::References::IntReference;
using Quillfen::Variables::FloatVariable;
using Quillfen::Variables::IntVariable;

class RaceOutcomeTest : public testing_support::EngineTest {
protected:
    FloatVariable& progression = engine.Assets().Create<FloatVariable>("Progression");
    IntVariable& rank = engine.Assets().Create<IntVariable>("PlayerRank");
    RaceOutcome& outcome = Create("Outcome").AddComponent<RaceOutcome>();
    std::vector<std::string> decided;

    RaceOutcomeTest() {
        outcome.progression = FloatReference(engine::Ref<FloatVariable>(progression));
        outcome.playerRank = IntReference(engine::Ref<IntVariable>(rank));
        // A constant instead of a variable: ranks 1 and 2 win, 3 and beyond lose.
        outcome.maxWinningRank = IntReference(2);
        outcome.Won.AddListener([this] { decided.push_back("won"); });
        outcome.Lost.AddListener([this] { decided.push_back("lost"); });
    }

    // Plays one finish. The frame at 0.5 comes first so that the next one is a real crossing, and
    // the rank is set before that crossing because the decision reads it there.
    void Finish(int at) {
        progression.value = 0.5f;
        Tick();
        rank.value = at;
        progression.value = 1.0f;
        Tick();
        progression.value = 1.2f;  // running on past the line decides nothing more
        Tick();
    }
};

TEST_F(RaceOutcomeTest, AFinishAtTheWinningRankOrBetterWinsAndAnyOtherLoses) {
    for (const auto& [at, expected] :
         {std::pair{1, "won"}, std::pair{2, "won"}, std::pair{3, "lost"}, std::pair{4, "lost"}}) {
        decided.clear();
        // From the second rank on, progression still stands at 1.2 from the previous pass when
        // this arms; Finish takes it back below the line first.
        outcome.Arm();
        Finish(at);
        EXPECT_EQ(decided, std::vector<std::string>{expected}) << "rank " << at;
    }
}

TEST_F(RaceOutcomeTest, DecidesOnlyWhenArmedAndNotOnAProgressionLeftFromAnEarlierRace) {
    Finish(1);
    EXPECT_TRUE(decided.empty()) << "not armed";
    progression.value = 1.0f;  // the last race's finish
    outcome.Arm();
    // Two frames at 1.0 show that a value merely staying at the finish never becomes a crossing,
    // however long the outcome stays armed.
    Tick();
    Tick();
    EXPECT_TRUE(decided.empty());
    EXPECT_TRUE(outcome.IsArmed());
    Finish(3);
    EXPECT_EQ(decided, std::vector<std::string>{"lost"});
}

TEST_F(RaceOutcomeTest, KeepsTheRankTheRaceWasDecidedOnWhileTheStandingsGoOn) {
    IntVariable& finish = engine.Assets().Create<IntVariable>("FinishRank");
    outcome.finishRank = &finish;
    // Stays 0 if the event fires before the finish rank is written.
    int shown = 0;  // what a result screen opened by the decision would read
    outcome.Lost.AddListener([&] { shown = finish.value; });
    outcome.Arm();
    Finish(3);
    EXPECT_EQ(shown, 3) << "written before the screen opens";
    rank.value = 1;  // the others stop or fall back behind a player still rolling on
    Tick();
    EXPECT_EQ(finish.value, 3);

    outcome.Arm();  // the next race
    progression.value = 0.5f;
    Tick();
    EXPECT_EQ(finish.value, 3) << "until it is decided";
    // Rank 2 is within the limit, so this race is won and replaces the stored 3.
    Finish(2);
    EXPECT_EQ(finish.value, 2);
    EXPECT_EQ(decided, (std::vector<std::string>{"lost", "won"}));
}

}  // namespace
