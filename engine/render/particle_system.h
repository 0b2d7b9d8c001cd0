#pragma once

#include <span>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/module.h"
#include "engine/core/random.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"

namespace engine {

class EngineCore;

// A simple emitter of particles: while it plays it emits `emission.rateOverTime` particles a
// second of game time from its object's position, each flying off within a cone about the
// object's forward axis at the start speed, in the start colour and size, for its lifetime.
// The engine's particle simulation moves them in its own phase of the frame (after the layout,
// before rendering), in world space; the renderer draws them.
class ParticleSystem : public Component {
public:
    // What every particle starts with.
    struct MainModule {
        float startLifetime = 5;  // seconds
        float startSpeed = 5;     // units a second
        float startSize = 1;
        Color startColor = Color::White();
        int maxParticles = 1000;  // emission waits while this many are alive
        bool playOnAwake = true;  // plays from its first enabling on
    };
    struct EmissionModule {
        float rateOverTime = 10;  // particles a second
    };
    struct ShapeModule {
        float angle = 25;  // degrees between the forward axis and the cone's side
    };
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        Color color;
        float size = 1;
        float age = 0;
        float lifetime = 0;
    };

    MainModule main;          // authored
    EmissionModule emission;  // authored
    ShapeModule shape;        // authored

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    // Starts emitting; Stop ends emission and lets the particles alive live out their lifetime;
    // Clear removes them at once.
    void Play() { playing_ = true; }
    void Stop() { playing_ = false; }
    void Clear() { particles_.clear(); }
    bool IsPlaying() const { return playing_; }

    std::span<const Particle> Particles() const { return particles_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }

    // Ages, moves and emits over `seconds` of game time; the simulation calls it every frame.
    void Simulate(float seconds, Random& random);

private:
    void Emit(Random& random);

    std::vector<Particle> particles_;
    float emissionDue_ = 0;  // particles owed to the emission rate, with their fraction
    bool playing_ = false;
};

// The engine module that moves every enabled particle system once a frame, with the frame's
// game time (nothing moves while the time scale is 0). Its random numbers are its own, seeded
// from the engine's seed, so particles never change what the game draws from the engine's.
class ParticleSimulation : public EngineModule {
public:
    explicit ParticleSimulation(EngineCore& engine);

    // The engine's simulation, added on first use.
    static ParticleSimulation& Of(EngineCore& engine);

    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);
    // The enabled systems, which the renderer draws.
    std::span<ParticleSystem* const> Systems() const { return systems_; }

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    std::vector<ParticleSystem*> systems_;
    Random random_;
};

}  // namespace engine
