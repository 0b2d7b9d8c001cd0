/*
 * Runs a level's race to its end without needing a window and reports the outcome as a result,
 * JSON or text. RunRace drives it: a RaceWorld loads the scene into an engine of its own and
 * tracks each runner, ticking until all are done, time is up or the view stops. Listeners count
 * events in the runners' results as they happen, while Watch looks for finishes, falls and deaths
 * after each tick. A Ghost is a second RaceWorld fed from a recording and stepped to the race's
 * clock. Place orders the runners once the ticking is over.
 */
#include "app/headless_race.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "app/ghost_look.h"
#include "app/scene_components.h"
#include "engine/content/json_file.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "engine/spline/path_creator.h"
#include "engine/spline/vertex_path.h"
#include "framework/scriptable/game_event.h"
#include "framework/scriptable/variables.h"
#include "game/ai/runner_ai_controller.h"
#include "game/bot/runner_bot.h"
#include "game/runner/character_controller.h"
#include "game/runner/headless_touch.h"
#include "game/runner/inputs_controller.h"
#include "game/runner/killable.h"
#include "game/track/path_follower.h"
#include "game/track/race_standings.h"

namespace quillrun {
namespace {

// Below the lowest point of the track by this much, a runner is not coming back.
constexpr float kFallDepth = 10;

// A runner as the race follows it: what it did, counted as it happens.
struct Tracked {
    // Both references can go null during the race if the object is destroyed; Watch tests them on
    // each frame.
    engine::Ref<CharacterController> runner;
    engine::Ref<PathFollower> follower;
    RunnerResult result;
    // The state at the previous frame, so that a stun lasting many frames is counted once.
    bool wasStunned = false;
    // Once set, Watch leaves the result alone, so a finisher's time and progression stay as they
    // were at the line.
    bool done = false;
    int order = 0;  // the scene's order, the last tie-break
};

// One level's race in an engine of its own: the scene, its runners and where the finish is.
class RaceWorld {
public:
    // The order matters: the project comes before the scene, and the extra runners before
    // tracking, so that they are counted as well. FindStandings must have run before the first
    // Tick, because Watch uses the finish path and the fall height.
    RaceWorld(const engine::ProjectSettings& project, const std::string& scene, std::uint64_t seed,
              float maxSeconds, int runners = 0)
        : engine_(Settings(seed)) {
        engine::ApplyProject(engine_, project);
        engine::PhysicsWorld::Install(engine_);
        input_ = &engine::InputSystem::Install(engine_);
        scene_ = engine_.Scenes().LoadScene(scene);
        if (!scene_) throw std::runtime_error(fmt::format("the project has no scene '{}'", scene));
        maxSeconds_ = maxSeconds;
        ListenForTheLevelsOutcome();
        FillUp(runners);
        FindStandings();
        const auto all = Collect<CharacterController>(*scene_);
        // Room for all runners up front: Track hands the addresses of these elements to event
        // listeners, and a reallocation would leave them dangling.
        tracked_.reserve(all.size());
        for (CharacterController* runner : all) Track(*runner);
        // The copies join the physics world now, before the race's first step.
        engine::PhysicsWorld::Install(engine_).SyncTransforms();
    }

    engine::Engine& Engine() { return engine_; }
    engine::InputSystem& Input() { return *input_; }
    engine::Scene& Scene() { return *scene_; }
    Tracked* PlayerRunner() {
        for (Tracked& t : tracked_)
            if (t.result.player) return &t;
        return nullptr;
    }
    std::vector<Tracked>& Runners() { return tracked_; }

    // A runner with neither touch nor AI is told to run, as a held finger would.
    void StartUntouched() {
        for (Tracked& t : tracked_) {
            CharacterController& runner = *t.runner;
            if (!runner.GetComponent<InputsController>() &&
                !runner.GetComponent<RunnerAIController>())
                runner.Run(1);
        }
    }

    void Tick(float seconds) {
        engine_.Tick(seconds);
        ++frames_;
        // The time after the step, so a finish is dated to the end of the frame in which it was
        // seen; at 60 frames a second times are about 0.017 s apart.
        const double now = engine_.GetClock().time;
        for (Tracked& t : tracked_) Watch(t, now);
    }

    bool AllDone() const {
        return std::all_of(tracked_.begin(), tracked_.end(),
                           [](const Tracked& t) { return t.done; });
    }
    double Time() { return engine_.GetClock().time; }
    int Frames() const { return frames_; }
    double TimeLimit() const { return maxSeconds_; }

    // Stays 0 when the scene's standings refer to no progression variable; the rank likewise.
    double PlayerProgression() const { return progression_ ? progression_->value : 0.0; }
    int PlayerRank() const { return rank_ ? rank_->value : 0; }

private:
    // Static because it runs in the initializer list, before any member exists.
    static engine::EngineSettings Settings(std::uint64_t seed) {
        engine::EngineSettings settings;
        settings.seed = seed;
        return settings;
    }

    // The level raises its outcome for the game scene's level manager, which a race without
    // the game around it has not: a listener of its own stands in, so that a raise is heard.
    // The race reads the outcome from the runners themselves.
    void ListenForTheLevelsOutcome() {
        // A project without this event, or with another kind of asset at that path, simply gets no
        // listener.
        auto* killed = dynamic_cast<Quillfen::GameEvents::GameEvent*>(
            engine_.Assets().Find("flow/PlayerKilled"));
        if (!killed) return;
        engine::SceneObject& flow = scene_->CreateObject("Level Flow");
        // Switched off while the component is added and given its event, so that the listener
        // becomes active with gameEvent already set.
        flow.SetActive(false);
        flow.AddComponent<Quillfen::GameEvents::GameEventListener>().gameEvent = killed;
        flow.SetActive(true);
    }

    void FillUp(int runners) {
        // `runners` is the wanted total, not the number to add: a scene with 4 and a request for
        // 10 gets 6 copies. The default 0, or a total already reached, adds none.
        const int count = runners - static_cast<int>(Collect<CharacterController>(*scene_).size());
        if (count <= 0) return;
        const auto computers = Collect<RunnerAIController>(*scene_);
        if (computers.empty())
            throw std::runtime_error(
                fmt::format("scene '{}' has no computer runner to copy", scene_->Name()));
        // The scene's first computer runner is the template for all copies, which also take its
        // rotation.
        const engine::SceneObject& original = computers.front()->Owner();
        const int already = static_cast<int>(computers.size());
        constexpr int kPerRow = 8;
        // Copy 0 stands at x -5.25 and z 12, copy 7 at x 5.25 in the same row, and copy 8 starts
        // the next row at x -5.25 and z 14.
        for (int i = 0; i < count; ++i) {
            // Rows of eight, 1.5 m apart, from 12 m down the track's opening straight.
            const engine::Vector3 at{-5.25f + 1.5f * static_cast<float>(i % kPerRow), 1.05f,
                                     12.0f + 2.0f * static_cast<float>(i / kPerRow)};
            engine::SceneObject& copy =
                engine::Instantiate(original, at, original.GetTransform().Rotation());
            // Numbering goes on from the computer runners already there: with three in the scene,
            // the first copy is "Rival 4".
            copy.SetName(fmt::format("Rival {}", already + i + 1));
        }
    }

    void FindStandings() {
        const auto managers = Collect<ProgressionManager>(*scene_);
        if (managers.empty())
            throw std::runtime_error(fmt::format(
                "scene '{}' has no race standings (ProgressionManager)", scene_->Name()));
        standings_ = managers.front();
        progression_ = standings_->progression.Get();
        // Unlike the standings, a ranking is optional; without one the rank is reported as 0.
        if (const auto ranks = Collect<RankingManager>(*scene_); !ranks.empty())
            rank_ = ranks.front()->playerRank.Get();
        // The finish line's marker measures it on the main track path.
        for (TSetter* marker : Collect<TSetter>(*scene_)) {
            // The marker is recognised by sharing the very variable that the standings read the
            // finish from, not by its name or place.
            if (marker->t.Get() == standings_->finishLineT.Reference.Get() && marker->path)
                finishPath_ = &marker->path->Path();
        }
        if (!finishPath_)
            throw std::runtime_error(
                fmt::format("scene '{}' has no finish line marker (TSetter)", scene_->Name()));
        // Starts at the largest float so that the first point replaces it. A track whose lowest
        // point is at y -2 gives a fall height of -12.
        float lowest = std::numeric_limits<float>::max();
        for (const engine::Vector3& point : finishPath_->Points())
            lowest = std::min(lowest, point.y);
        fallHeight_ = lowest - kFallDepth;
    }

    void Track(CharacterController& runner) {
        // The new entry is already in the list from here on, which is why the name search below
        // has to skip it.
        Tracked& t = tracked_.emplace_back();
        t.runner = &runner;
        t.follower = runner.GetComponent<PathFollower>();
        t.result.name = runner.Owner().Name();
        // Runners spawned from one template share its name: the results tell them apart.
        int same = 0;
        // Compares by prefix because earlier namesakes have been renamed: after "Rival" and "Rival
        // (2)", a third "Rival" matches both and becomes "Rival (3)".
        for (const Tracked& other : tracked_)
            if (other.result.name.rfind(t.result.name, 0) == 0 && &other != &t) ++same;
        if (same > 0) t.result.name += fmt::format(" ({})", same + 1);
        // The touch controller is what marks the player's runner, even when a bot plays it later.
        t.result.player = runner.GetComponent<InputsController>() != nullptr;
        t.order = static_cast<int>(tracked_.size());
        RunnerResult* result = &t.result;  // tracked_ was reserved: no move
        // The listeners run inside Tick and write straight into the result, so this object must
        // stay in place until the last tick.
        runner.OnBoost.AddListener([result] { ++result->boosts; });
        CharacterController* self = &runner;
        runner.OnSpecialMove.AddListener([result, self] {
            if (self->specialMove == CharacterController::SpecialMoves::Dash)
                ++result->dashes;
            else
                ++result->jumps;
        });
        // A runner that cannot be killed has no such component and keeps killed at false.
        if (auto* killable = runner.GetComponent<Killable>())
            killable->OnKilled.AddListener([result] { result->killed = true; });
    }

    double Progression(const PathFollower& follower) const {
        // Maps the stretch from the player's start to the finish onto 0 to 1: with a start of 0.1
        // and a finish of 0.9, a parameter of 0.5 gives 0.5. It is not clamped, so a runner behind
        // the start is below 0 and one past the line above 1. Equal ends give 0 instead of a
        // division by zero.
        const double start = standings_->playerStartT.Value();
        const double finish = standings_->finishLineT.Value();
        return finish == start ? 0.0 : (follower.T() - start) / (finish - start);
    }

    void Watch(Tracked& t, double now) {
        if (t.done) return;
        const CharacterController* runner = t.runner.Get();
        const PathFollower* follower = t.follower.Get();
        // A destroyed runner keeps what it had achieved and no longer holds up the end of the
        // race.
        if (!runner || !follower) {
            t.done = true;
            return;
        }
        if (runner->stunned && !t.wasStunned) ++t.result.stuns;
        t.wasStunned = runner->stunned;
        // Progress counts on the main path only: a shortcut's parameter measures another path.
        if (follower->CurrentPath() == finishPath_) t.result.progression = Progression(*follower);
        // The finish is tested before the fall and the death, so a runner that does both in one
        // frame still gets its time. The path is tested again because the progression may be an
        // old value from before a shortcut.
        if (follower->FollowPath() && follower->CurrentPath() == finishPath_ &&
            t.result.progression >= 1.0) {
            t.result.time = now;
            // The runner goes on being simulated; only its result is closed.
            t.done = true;
        } else if (runner->GetTransform().Position().y < fallHeight_) {
            t.result.fell = true;
            t.done = true;
        } else if (t.result.killed) {
            t.done = true;
        }
    }

    // Declared first, so the engine is made before the pointers below are filled and is destroyed
    // after the list that refers to its objects.
    engine::Engine engine_;
    engine::InputSystem* input_ = nullptr;
    engine::Scene* scene_ = nullptr;
    ProgressionManager* standings_ = nullptr;
    Quillfen::Variables::FloatVariable* progression_ = nullptr;
    Quillfen::Variables::IntVariable* rank_ = nullptr;
    // Points into the scene's own path, and also serves as the mark of the main path when Watch
    // compares paths.
    const engine::VertexPath* finishPath_ = nullptr;
    float fallHeight_ = 0;
    double maxSeconds_ = 0;
    int frames_ = 0;
    std::vector<Tracked> tracked_;
};

// The ghost: the recorded race played again in an engine of its own, beside the race, its
// player shown in the race by a see-through copy of its runner's look with no body, so that it
// changes nothing there.
class Ghost {
public:
    // Scene and seed come from the recording's header, not from the race beside it. The recording
    // is kept by reference and must outlive the ghost. Its length bounds this race, so the time
    // limit is set out of reach.
    Ghost(const engine::ProjectSettings& project, const engine::InputRecording& recording,
          engine::Engine& race, engine::Scene& scene)
        : recording_(recording),
          world_(project, recording.header.level, recording.header.seed,
                 std::numeric_limits<float>::max()) {
        world_.Input().AddSource<engine::InputReplay>(recording);
        world_.StartUntouched();
        player_ = world_.PlayerRunner();
        if (!player_)
            throw std::runtime_error(
                fmt::format("scene '{}' has no player's runner to ghost", recording.header.level));
        // Built last, as it needs the player's runner from the ghost's world. The copy goes into
        // the race's scene, with the race's assets.
        look_.emplace(scene.CreateObject("Ghost"), player_->runner->Owner(), race.Assets());
    }

    // The recording's frames up to the race's time `seconds`, each with its own time step; once
    // it is over the ghost stands.
    void CatchUp(double seconds) {
        // A step is played only if it ends by the race's time. With a recording at 30 frames a
        // second beside a race at 60, the ghost moves on every second frame; the tolerance keeps
        // rounding from delaying it by one more.
        while (next_ < recording_.FrameCount() &&
               world_.Time() + recording_.DeltaTime(next_) <= seconds + 1e-6)
            Step();
    }
    // A ghost slower than every runner of the race still has a time: its race runs on to the
    // finish, or to the recording's end.
    void RunOut() {
        while (!player_->done && next_ < recording_.FrameCount()) Step();
    }
    // The time is empty when the recording ended before the finish, and the progression then tells
    // how far the ghost came.
    RaceResult::Ghost Result() const { return {player_->result.time, player_->result.progression}; }

private:
    void Step() {
        // Follow comes after the tick so that the look shows the pose just reached. The index
        // moves on with each step, which is what ends both loops above.
        world_.Tick(recording_.DeltaTime(next_++));
        look_->Follow();
    }

    const engine::InputRecording& recording_;
    RaceWorld world_;
    Tracked* player_ = nullptr;
    // Optional because it can only be made once the player has been found. Declared after world_,
    // so it is destroyed before the runner it copies.
    std::optional<GhostLook> look_;
    std::size_t next_ = 0;
};

// Finishers by time (a tie by progression, then the scene's order), then the runners still in
// the race by progression, then those that fell or died, by how far they came.
void Place(std::vector<Tracked>& runners) {
    // Sorts the tracked runners themselves, while their listeners still hold the addresses of the
    // old slots, so this may run only after the last Tick.
    std::stable_sort(runners.begin(), runners.end(), [](const Tracked& a, const Tracked& b) {
        const auto rank = [](const RunnerResult& r) {
            // Having a time counts first: a runner killed after the finish is still a finisher.
            // Times of 30.1 and 31.0 s, a runner still going at 80% and one killed at 90% are
            // placed 1 to 4 in that order.
            return r.time ? 0 : r.killed || r.fell ? 2 : 1;
        };
        if (rank(a.result) != rank(b.result)) return rank(a.result) < rank(b.result);
        // The ranks are equal here, so if one has a time the other has one too.
        if (a.result.time && *a.result.time != *b.result.time)
            return *a.result.time < *b.result.time;
        // Between finishers of the same frame, the one further past the line comes first.
        if (a.result.progression != b.result.progression)
            return a.result.progression > b.result.progression;
        return a.order < b.order;
    });
    // Places run from 1 without gaps or sharing, as the scene's order settles the last ties.
    for (std::size_t i = 0; i < runners.size(); ++i)
        runners[i].result.place = static_cast<int>(i) + 1;
}

// Gives the first component of that type in file order. The pointer leads into `scene`, so it is
// valid only while that document lives and is unchanged.
const nlohmann::json* ComponentOf(const nlohmann::json& scene, std::string_view type) {
    const auto objects = scene.find("objects");
    if (objects == scene.end() || !objects->is_array()) return nullptr;
    for (const nlohmann::json& object : *objects) {
        const auto components = object.find("components");
        if (components == object.end() || !components->is_array()) continue;
        for (const nlohmann::json& component : *components) {
            if (component.value("type", "") == type) return &component;
        }
    }
    return nullptr;
}

}  // namespace

const RunnerResult& RaceResult::Player() const {
    for (const RunnerResult& runner : runners)
        if (runner.player) return runner;
    // RunRace refuses a scene without a player's runner, so its results do not get here; a result
    // put together by hand can.
    throw std::logic_error("a race without the player's runner");
}

std::vector<std::string> LevelScenes(const engine::ProjectSettings& project) {
    for (const engine::SceneEntry& entry : project.scenes) {
        const nlohmann::json scene = engine::ReadContentFile(project.contentRoot, entry.file);
        // The first scene with a level manager decides, even if its list is missing or empty;
        // later scenes are not read.
        const nlohmann::json* manager = ComponentOf(scene, "LevelManager");
        if (!manager) continue;
        std::vector<std::string> levels;
        const auto list = manager->find("availableLevels");
        if (list != manager->end() && list->is_array()) {
            // Entries that are not texts are dropped, so the ones after them move up by one
            // number.
            for (const nlohmann::json& level : *list)
                if (level.is_string()) levels.push_back(level.get<std::string>());
        }
        return levels;
    }
    throw std::runtime_error("no scene of the project has a level manager");
}

int WinningPlace(const engine::ProjectSettings& project) {
    for (const engine::SceneEntry& entry : project.scenes) {
        const nlohmann::json scene = engine::ReadContentFile(project.contentRoot, entry.file);
        const nlohmann::json* outcome = ComponentOf(scene, "RaceOutcome");
        if (!outcome) continue;
        // The value is expected as an object: {"constant": 3} gives 3. A missing field, another
        // shape or a number that is not whole falls through to the default.
        const nlohmann::json rank = outcome->value("maxWinningRank", nlohmann::json());
        if (rank.is_object() && rank.value("constant", nlohmann::json()).is_number_integer())
            return rank["constant"].get<int>();
        return 1;  // the field's default
    }
    return 1;
}

std::string LevelScene(const engine::ProjectSettings& project, int level) {
    const std::vector<std::string> levels = LevelScenes(project);
    // Levels count from 0: with three levels, 0 to 2 pass and 3 is refused.
    if (level < 0 || level >= static_cast<int>(levels.size()))
        throw std::runtime_error(fmt::format("there is no level {}: the game has {} (0 to {})",
                                             level, levels.size(),
                                             static_cast<int>(levels.size()) - 1));
    return levels[static_cast<std::size_t>(level)];
}

// Sets up the world, the player's input, the recorder, the ghost and the view in that order, then
// loops over the frames. Without a view each step is 1/frameRate; with one, the view chooses the
// step and may end the race before or after a frame. Results are gathered after the loop, so an
// interrupted race is reported too, with its unfinished runners placed by progression.
RaceResult RunRace(const RaceSetup& setup) {
    RaceWorld world(setup.project, setup.scene, setup.seed, setup.maxSeconds, setup.runners);
    // The view goes before the race's engine, however the race ends.
    struct Closing {
        // Declared after `world`, so it is destroyed before it, also when an exception passes
        // through. Close can therefore be called without an earlier Open, when the setup below
        // throws.
        RaceView* view;
        ~Closing() {
            if (view) view->Close();
        }
    } closing{setup.view};
    Tracked* player = world.PlayerRunner();
    if (!player)
        throw std::runtime_error(fmt::format("scene '{}' has no player's runner", setup.scene));
    engine::InputSystem& input = world.Input();
    // The bot comes first; otherwise a scripted finger plays, unless the view says that a person
    // does. The script is made to last for the whole time limit.
    if (setup.bot) {
        player->runner->Owner().AddComponent<RunnerBot>();
    } else if (!setup.view || !setup.view->PlayerPlays()) {
        ScriptHeadlessTouch(input.AddSource<engine::ScriptedInput>(), setup.maxSeconds);
    }
    world.StartUntouched();
    // Attached before the first tick, so that the recording starts with the race's first frame.
    input.SetRecorder(setup.recorder);
    // Made after the race is in place, so that the race's objects come first.
    std::unique_ptr<Ghost> ghost;
    if (setup.ghost)
        ghost = std::make_unique<Ghost>(setup.project, *setup.ghost, world.Engine(), world.Scene());
    // Opened once the ghost is in place, so that the view starts with the complete scene.
    if (setup.view) setup.view->Open(world.Engine());

    RaceResult result;
    result.scene = setup.scene;
    result.level = setup.level;
    result.seed = setup.seed;
    result.bot = setup.bot;
    // frameRate must be above zero, as it is divided by here.
    const float frame = 1.0f / setup.frameRate;
    // Room for a sample each second, made before the race: its frames allocate nothing.
    result.progress.reserve(static_cast<std::size_t>(setup.maxSeconds) + 2);
    // Moved on by whole seconds rather than from the current time, so the samples do not drift.
    // One frame adds at most one sample, even if it lasts longer than a second.
    double nextSample = 1;
    while (world.Time() < setup.maxSeconds && !world.AllDone()) {
        const std::optional<float> step = setup.view ? setup.view->BeginFrame(frame) : frame;
        // The view gave no step, so this frame is neither run nor counted.
        if (!step) break;
        if (setup.beforeFrame) setup.beforeFrame();
        world.Tick(*step);
        if (setup.afterFrame) setup.afterFrame(world.Time());
        // Shown from the next frame on, as the runners are drawn a physics step behind.
        if (ghost) ghost->CatchUp(world.Time());
        if (world.Time() + 1e-9 >= nextSample) {
            result.progress.push_back(
                {world.Time(), world.PlayerProgression(), world.PlayerRank()});
            nextSample += 1;
        }
        // Asked after the sample is taken, so a frame that ends the race is still part of the
        // result.
        if (setup.view && !setup.view->EndFrame(world.Time())) break;
    }
    input.SetRecorder(nullptr);
    // Added however the loop ended, so the list is not empty even for a race of no frames. A race
    // that stops on a full second has two samples for it.
    result.progress.push_back({world.Time(), world.PlayerProgression(), world.PlayerRank()});
    result.seconds = world.Time();
    result.frames = world.Frames();
    // Must come before the copying below, which takes over both the places and the sorted order.
    Place(world.Runners());
    for (const Tracked& t : world.Runners()) {
        result.runners.push_back(t.result);
        if (t.result.player) result.playerPlace = t.result.place;
        result.boosts += t.result.boosts;
        result.dashes += t.result.dashes;
        result.stuns += t.result.stuns;
        result.kills += t.result.killed ? 1 : 0;
    }
    if (ghost) {
        // The race may end while the ghost is still on its way; it runs on in its own engine,
        // without touching the results gathered above.
        ghost->RunOut();
        result.ghost = ghost->Result();
    }
    return result;
}

// A missing time and a negative level are written as null, so these keys are present either way,
// while "ghost" appears only when there was one. Throws when the result has no player, as Player
// does.
std::string ToJson(const RaceResult& result) {
    using nlohmann::json;
    const auto time = [](const std::optional<double>& t) { return t ? json(*t) : json(nullptr); };
    // Made an array explicitly, so that an empty list is written as [] and not as null.
    json runners = json::array();
    for (const RunnerResult& r : result.runners) {
        // A list of pairs that each begin with a text becomes a JSON object; the library sorts its
        // keys, so the order here is not the order in the output.
        runners.push_back({{"place", r.place},
                           {"name", r.name},
                           {"player", r.player},
                           {"time", time(r.time)},
                           {"progression", r.progression},
                           {"killed", r.killed},
                           {"fell", r.fell},
                           {"boosts", r.boosts},
                           {"dashes", r.dashes},
                           {"jumps", r.jumps},
                           {"stuns", r.stuns}});
    }
    json progress = json::array();
    for (const ProgressSample& s : result.progress)
        progress.push_back({{"time", s.time}, {"progression", s.progression}, {"rank", s.rank}});
    json document = {{"format", "quillrun-race"},
                     {"version", 1},
                     {"level", result.level >= 0 ? json(result.level) : json(nullptr)},
                     {"scene", result.scene},
                     {"seed", result.seed},
                     {"bot", result.bot},
                     {"seconds", result.seconds},
                     {"frames", result.frames},
                     {"player",
                      {{"place", result.playerPlace},
                       {"time", time(result.Player().time)},
                       {"progress", progress}}},
                     {"runners", runners},
                     {"counts",
                      {{"boosts", result.boosts},
                       {"dashes", result.dashes},
                       {"stuns", result.stuns},
                       {"kills", result.kills}}}};
    if (result.ghost) {
        document["ghost"] = {{"time", time(result.ghost->time)},
                             {"progression", result.ghost->progression}};
    }
    return document.dump(2) + "\n";
}

std::string ToText(const RaceResult& result) {
    std::string text;
    // A negative level means that the scene was named directly, and the text then shows the scene
    // alone.
    const std::string where = result.level >= 0
                                  ? fmt::format("level {} ('{}')", result.level, result.scene)
                                  : fmt::format("'{}'", result.scene);
    text +=
        fmt::format("{}, seed {}, the player played by {}: {:.2f} s raced\n", where, result.seed,
                    result.bot ? "the bot" : "the headless finger", result.seconds);
    for (const ProgressSample& s : result.progress) {
        // Progression is a fraction: 0.4567 is printed as 45.7%.
        text += fmt::format("{:6.1f} s  progression {:5.1f}%  rank {}\n", s.time,
                            100.0 * s.progression, s.rank);
    }
    std::size_t nameWidth = 10;  // the names' column fits the longest
    for (const RunnerResult& r : result.runners) nameWidth = std::max(nameWidth, r.name.size());
    for (const RunnerResult& r : result.runners) {
        // Tested in the order that Place ranks by, time first, so a finisher who was killed
        // afterwards shows a time. A runner that was both killed and fell reads "killed".
        std::string how = r.time     ? fmt::format("{:7.2f} s", *r.time)
                          : r.killed ? std::string("killed")
                          : r.fell   ? std::string("fell")
                                     : fmt::format("{:5.1f}%", 100.0 * r.progression);
        // The name's width is passed as an argument after the name, so the columns line up for
        // names of any length in plain letters.
        text += fmt::format("{:2}. {:<{}} {:>9}  {} boosts, {} dashes, {} jumps, {} stuns{}\n",
                            r.place, r.name, nameWidth, how, r.boosts, r.dashes, r.jumps, r.stuns,
                            r.player ? "  (player)" : "");
    }
    if (result.ghost) {
        text += result.ghost->time ? fmt::format("ghost: {:.2f} s\n", *result.ghost->time)
                                   : fmt::format("ghost: not home, at {:.1f}%\n",
                                                 100.0 * result.ghost->progression);
    }
    text += fmt::format("the player placed {} of {}; {} boosts, {} dashes, {} stuns, {} kills\n",
                        result.playerPlace, result.runners.size(), result.boosts, result.dashes,
                        result.stuns, result.kills);
    return text;
}

}  // namespace quillrun
