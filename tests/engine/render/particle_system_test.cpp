/*
 * Steps particle systems through simulated time and counts what is alive. Each test builds a
 * system on a scene object, sets its fields, then alternates Simulate with checks, so later counts
 * depend on the time already run. The expected numbers come from rate times seconds, limited by
 * lifetime, by the particle cap, or by the system being paused, disabled, stopped or not yet
 * played.
 */
#include "engine/render/particle_system.h"

#include "engine/core/time.h"
#include "support/engine_fixture.h"

namespace {

using engine::ParticleSystem;
using engine::Vector3;

// Frames and rates that binary fractions hold exactly: half a particle a frame.
constexpr float kFrame = 0.0625f;

class ParticleSystemTest : public testing_support::EngineTest {
protected:
    // The settings are made for easy sums: 8 a second at a frame of 1/16 s is half a particle a
    // frame, and a speed of 4 moves each one 0.25 a frame. Fields are set after AddComponent but
    // before the first Simulate.
    ParticleSystem& MakeSystem() {
        auto& object = Create("sparks");
        object.GetTransform().SetPosition({0, 2, 0});
        object.GetTransform().SetEulerAngles({-90, 0, 0});  // forward points up
        auto& system = object.AddComponent<ParticleSystem>();
        system.emission.rateOverTime = 8;
        system.main.startLifetime = 1;
        system.main.startSpeed = 4;
        system.main.startColor = engine::Color::Yellow();
        system.shape.angle = 20;
        return system;
    }
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndEachParticleLivesItsLifetime) {
    ParticleSystem& system = MakeSystem();
    Simulate(0.5f, kFrame);
    EXPECT_EQ(system.ParticleCount(), 4) << "eight a second";
    for (const ParticleSystem::Particle& p : system.Particles()) {
        EXPECT_EQ(p.color, engine::Color::Yellow());
        EXPECT_NEAR(p.velocity.Magnitude(), 4, 1e-4f);
        EXPECT_GE(Vector3::Angle(p.velocity, Vector3::Up()), 0);
        EXPECT_LE(Vector3::Angle(p.velocity, Vector3::Up()), 20.01f) << "within the cone";
        // Each has flown from the emitter for its age at its own velocity.
        EXPECT_NEAR(Vector3::Distance(p.position, {0, 2, 0}), 4 * p.age, 1e-3f);
    }
    // Two seconds have now run and 16 particles have been emitted; with a lifetime of 1 only the
    // last second's 8 remain.
    Simulate(1.5f, kFrame);
    EXPECT_EQ(system.ParticleCount(), 8) << "a second's worth alive, the older ones gone";

    system.Stop();
    Simulate(0.5f, kFrame);
    EXPECT_EQ(system.ParticleCount(), 4) << "stopped: no new ones, the others live out";
    system.Clear();
    EXPECT_EQ(system.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, GameTimeDrivesItAndTheCapHoldsEmission) {
    ParticleSystem& system = MakeSystem();
    system.main.maxParticles = 3;
    // The time scale is static, not part of the fixture, so it has to go back to 1 before this
    // test ends.
    engine::Time::SetTimeScale(0);
    Simulate(1, kFrame);
    EXPECT_EQ(system.ParticleCount(), 0) << "nothing moves while the game is paused";
    engine::Time::SetTimeScale(1);
    Simulate(1, kFrame);
    EXPECT_EQ(system.ParticleCount(), 3);

    system.SetEnabled(false);
    // A copy, not a reference, or the comparison below would check the particle against itself.
    const Vector3 before = system.Particles()[0].position;
    Simulate(0.2f, kFrame);
    EXPECT_EQ(system.Particles()[0].position, before) << "a disabled system is not simulated";
}

TEST_F(ParticleSystemTest, PlayOnAwakeOffWaitsForPlay) {
    auto& object = Create("idle");
    // Fields are set before the object comes to life, as content sets them.
    object.SetActive(false);
    auto& system = object.AddComponent<ParticleSystem>();
    system.main.playOnAwake = false;
    system.emission.rateOverTime = 8;
    object.SetActive(true);
    Simulate(1, kFrame);
    EXPECT_FALSE(system.IsPlaying());
    EXPECT_EQ(system.ParticleCount(), 0);
    system.Play();
    // The second spent waiting builds up no backlog: the count is 8 for this second, not 16 for
    // both.
    Simulate(1, kFrame);
    EXPECT_EQ(system.ParticleCount(), 8);
}

}  // namespace
