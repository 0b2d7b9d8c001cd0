// The built-in race is deterministic: the same content, the same frames and the same runs give
// the same race, bit for bit, in every build. This pins it to a recorded hash of every runner's
// pose at each second.
//
// When a change is meant to alter the simulation (physics, the runners' control, the race
// content, the frame order), this test fails and prints the hash the race gives now:
//   1. check that the change explains a different race;
//   2. copy the printed hash into kRecordedHash;
//   3. run this test in the debug and asan builds and in an optimised one
//      (cmake --preset release -B build/release-tests -DQUILLFEN_TESTS=ON), which must agree;
//   4. say in the commit message why the race changed.
// A change that is not meant to alter the simulation must leave the hash as it is.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "engine/content/project.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/input/input_recording.h"
#include "engine/input/input_system.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/engine.h"
#include "engine/scene/scene_manager.h"
#include "game/ai/runner_ai_controller.h"
#include "game/runner/character_controller.h"
#include "game/runner/headless_touch.h"
#include "game/runner/inputs_controller.h"
#include "support/temp_folder.h"

namespace {

constexpr std::uint64_t kRecordedHash = 0x8b1ba0f73d048038ull;
constexpr int kSeconds = 30;
constexpr int kFramesPerSecond = 60;

std::filesystem::path ContentDir() {
    if (const char* dir = std::getenv("QUILLFEN_CONTENT_DIR"); dir && *dir) return dir;
    return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "content";
}

void CollectRunners(engine::SceneObject& object, std::vector<CharacterController*>& out) {
    if (auto* runner = object.GetComponent<CharacterController>()) out.push_back(runner);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) CollectRunners(object.ChildAt(i), out);
}

// FNV-1a over the bits of the floats, so that any difference at all shows.
class PoseHash {
public:
    void Add(float value) {
        const auto bits = std::bit_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
            hash_ = (hash_ ^ ((bits >> shift) & 0xFFu)) * 0x100000001B3ull;
        }
    }
    void Add(const engine::Transform& transform) {
        const engine::Vector3 p = transform.Position();
        const engine::Quaternion q = transform.Rotation();
        for (float value : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) Add(value);
    }
    std::uint64_t Value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The race as the headless game plays it: the player by the headless finger (or by a recording
// of a race, with that race's time steps), the computer runners raced by their AI.
std::uint64_t RaceHash(engine::InputRecorder* recorder = nullptr,
                       const engine::InputRecording* replay = nullptr) {
    engine::Engine engine;
    engine::ApplyProject(engine, engine::LoadProject(ContentDir()));
    engine::PhysicsWorld::Install(engine);
    engine::Scene& scene = *engine.Scenes().LoadScene("race");
    engine::InputSystem& input = engine::InputSystem::Install(engine);
    if (replay) {
        input.AddSource<engine::InputReplay>(*replay);
    } else {
        ScriptHeadlessTouch(input.AddSource<engine::ScriptedInput>(), kSeconds);
    }
    input.SetRecorder(recorder);
    std::vector<CharacterController*> runners;
    for (std::size_t i = 0; i < scene.RootCount(); ++i) CollectRunners(scene.RootAt(i), runners);
    // The player, seven computer runners on the grid and three spawned along the track.
    EXPECT_EQ(runners.size(), 11u);
    for (CharacterController* runner : runners) {
        if (!runner->GetComponent<InputsController>() &&
            !runner->GetComponent<RunnerAIController>())
            runner->Run(1);
    }

    PoseHash hash;
    std::size_t frames = 0;
    for (int second = 1; second <= kSeconds; ++second) {
        for (int frame = 0; frame < kFramesPerSecond; ++frame, ++frames) {
            engine.Tick(replay ? replay->DeltaTime(frames)
                               : 1.0f / static_cast<float>(kFramesPerSecond));
        }
        for (const CharacterController* runner : runners) hash.Add(runner->GetTransform());
    }
    input.SetRecorder(nullptr);
    return hash.Value();
}

TEST(RaceDeterminism, TheBuiltInRaceMatchesItsRecordedHash) {
    const std::uint64_t hash = RaceHash();
    EXPECT_EQ(hash, kRecordedHash) << "the race now hashes to 0x" << std::hex << hash
                                   << "; see the top of this file before recording it";
}

TEST(RaceDeterminism, ARecordedRaceReplayedFromItsFileIsTheSameRace) {
    engine::InputRecorder recorder({engine::InputRecording::kFormatVersion, "race", 0});
    const std::uint64_t played = RaceHash(&recorder);
    testing_support::TempFolder folder("race-replay");
    const std::filesystem::path file = folder.Path() / "race.inputs";
    recorder.Recording().Save(file);
    const engine::InputRecording recording = engine::InputRecording::Load(file);
    EXPECT_EQ(recording.FrameCount(), static_cast<std::size_t>(kSeconds * kFramesPerSecond));
    EXPECT_EQ(RaceHash(nullptr, &recording), played);
    EXPECT_EQ(played, kRecordedHash);
}

}  // namespace
