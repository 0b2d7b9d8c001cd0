/*
 * Checks how places along the track become the player's progression and rank. Markers publish the
 * T of the start and finish lines through variables, and another variable names the player's
 * follower. The two managers read these during a frame and write their results to variables that
 * the tests compare. Runners are set down by their z, which on this track of length 100 gives T
 * directly.
 */
#include "game/track/race_standings.h"

#include "game/runner/killable.h"
#include "game/track_fixture.h"

namespace {

using engine::Ref;
using engine::Vector3;
using Quillfen::Variables::FloatVariable;
using Quillfen::Variables::IntVariable;

class RaceStandingsTest : public testing_support::TrackTest {
protected:
    engine::PathCreator& track = StraightPath("main");  // length 100: T is z / 100
    PathFollowerVariable& player = engine.Assets().Create<PathFollowerVariable>("Player");
    FloatVariable& startT = engine.Assets().Create<FloatVariable>("StartT");
    FloatVariable& finishT = engine.Assets().Create<FloatVariable>("FinishT");
    FloatVariable& progression = engine.Assets().Create<FloatVariable>("Progression");
    IntVariable& rank = engine.Assets().Create<IntVariable>("Rank");

    void AddMarker(const char* name, float z, FloatVariable& t) {
        engine::SceneObject& object = Create(name);
        // The marker stands 3 to the side of the track; only its z decides T, so z = 10 gives 0.1.
        object.GetTransform().SetPosition({3, 0, z});
        object.SetActive(false);
        auto& setter = object.AddComponent<TSetter>();
        setter.path = track;
        setter.t = t;
        object.SetActive(true);
    }

    void AddManagers() {
        engine::SceneObject& object = Create("standings");
        // Off until every link is set, as the managers start working once enabled.
        object.SetActive(false);
        auto& progress = object.AddComponent<ProgressionManager>();
        progress.playerPathFollower = PathFollowerReference(Ref<PathFollowerVariable>(player));
        progress.playerStartT = Quillfen::References::FloatReference(Ref<FloatVariable>(startT));
        progress.finishLineT = Quillfen::References::FloatReference(Ref<FloatVariable>(finishT));
        progress.progression = progression;
        auto& ranking = object.AddComponent<RankingManager>();
        ranking.pathFollowers = runners;
        ranking.playerPathFollower = PathFollowerReference(Ref<PathFollowerVariable>(player));
        ranking.playerRank = rank;
        object.SetActive(true);
    }

    PathFollower& Runner(const char* name, float z) { return AddFollower(name, {0, 0, z}); }
    void Place(PathFollower& follower, float z, float x = 0) {
        follower.GetTransform().SetPosition({x, 0, z});
        // A jump along the track leaves T at the old place, so the search is asked for here; the
        // frame after it lets the managers see the new T.
        follower.FindClosestPath();
        Tick(0.0f);
    }
};

TEST_F(RaceStandingsTest, ProgressionRunsFromTheStartLineToTheFinishLine) {
    AddMarker("start", 10, startT);
    AddMarker("finish", 90, finishT);
    player.value = Runner("player", 50);
    AddManagers();
    Tick(0.0f);
    EXPECT_NEAR(startT.value, 0.1f, 1e-4);
    EXPECT_NEAR(finishT.value, 0.9f, 1e-4);
    // The line values are checked after the first frame and the progression after a second, when
    // both are known to be in place: (0.5 - 0.1) / (0.9 - 0.1) = 0.5.
    Tick(0.0f);
    EXPECT_NEAR(progression.value, 0.5f, 1e-4);

    PathFollower& follower = *player.value;
    Place(follower, 5);
    // (0.05 - 0.1) / 0.8 = -0.0625.
    EXPECT_NEAR(progression.value, -0.0625f, 1e-4) << "not clamped behind the start line";
    Place(follower, 5, 30);  // off the surface: frozen
    EXPECT_FALSE(follower.FollowPath());
    EXPECT_NEAR(progression.value, -0.0625f, 1e-4);
}

// The rank is one plus the number of runners with a greater T. With the player at 60, b and c only
// draw level, so it is 1; at 50 both are ahead, so it is 3, and a at 40 never counts.
TEST_F(RaceStandingsTest, RankCountsTheRunnersStrictlyAhead) {
    Runner("a", 40);
    Runner("b", 60);
    Runner("c", 60);
    player.value = Runner("player", 60);
    AddManagers();
    Tick(0.0f);
    EXPECT_EQ(rank.value, 1) << "equal T does not beat the player";
    Place(*player.value, 50);
    EXPECT_EQ(rank.value, 3);
    Place(*player.value, 50, 30);  // off the track, still ranked
    EXPECT_EQ(rank.value, 3);
}

TEST_F(RaceStandingsTest, ARunnerThatDiedIsOutOfTheRanking) {
    PathFollower& ahead = Runner("ahead", 70);
    Runner("behind", 40);
    player.value = Runner("player", 60);
    AddManagers();
    Tick(0.0f);
    EXPECT_EQ(rank.value, 2);
    ahead.Owner().AddComponent<Killable>().Kill();  // lava, say: its body may run on
    Tick(0.0f);
    EXPECT_EQ(rank.value, 1);
}

TEST_F(RaceStandingsTest, AnEmptyFieldRanksThePlayerFirst) {
    PathFollower& alone = Runner("player", 50);
    player.value = alone;
    AddManagers();
    // Only the registerer goes off. The follower itself stays active and is still published as the
    // player, so the set is empty while the player exists.
    alone.Owner().GetComponent<PathFollowerRuntimeSetRegisterer>()->SetEnabled(false);
    // A value no ranking here could give, so the 1 below must have been written by the manager.
    rank.value = 7;
    Tick(0.0f);
    EXPECT_TRUE(runners.Items.empty());
    EXPECT_EQ(rank.value, 1);
}

}  // namespace
