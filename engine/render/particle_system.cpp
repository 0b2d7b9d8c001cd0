/*
 * Simulates particles on the CPU. Enabled systems enter themselves in the engine's simulation
 * module, which steps them once in its frame phase with the frame's delta time. A step ages and
 * moves the living particles first and emits afterwards, so a new particle stays at its starting
 * point until the next step. All systems draw from the module's one random generator.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/transform.h"
#include "engine/math/mathf.h"

namespace engine {

void ParticleSystem::OnCreate() {
    // Read once at creation, so disabling and enabling again keeps whatever Play or Stop last set.
    playing_ = main.playOnAwake;
}

void ParticleSystem::OnEnable() {
    ParticleSimulation::Of(GetEngine()).Add(*this);
}

void ParticleSystem::OnDisable() {
    ParticleSimulation::Of(GetEngine()).Remove(*this);
}

void ParticleSystem::Simulate(float seconds, Random& random) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0.0f)) return;
    // Swap-and-pop: the order of particles means nothing, and no live particle moves twice.
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += seconds;
        if (p.age >= p.lifetime) {
            // The index stays put, so the particle brought in from the end is aged and moved on
            // the next pass. When the expired one is itself last, it is simply popped.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.position += p.velocity * seconds;
        ++i;
    }
    if (!playing_) {
        // Drops the fraction still owed, so that playing again starts from nothing.
        emissionDue_ = 0;
        return;
    }
    // The fraction carries over between steps. At 10 a second and steps of 0.25 s, the first owes
    // 2.5, emits 2 and keeps 0.5; the second owes 3 and emits 3.
    emissionDue_ += std::max(0.0f, emission.rateOverTime) * seconds;
    const float due = std::floor(emissionDue_);
    emissionDue_ -= due;
    // Particles owed while the system is full are not made up for later.
    const auto room = static_cast<std::size_t>(std::max(0, main.maxParticles));
    // The sizes are unsigned, so the comparison must come first: maxParticles may have been
    // lowered below the number alive.
    const std::size_t free = room > particles_.size() ? room - particles_.size() : 0;
    // Compared as floats before the cast, so a huge amount due never has to fit an integer. With
    // 998 of 1000 alive and 5 due, 2 are emitted and 3 are lost.
    const std::size_t count = due < static_cast<float>(free) ? static_cast<std::size_t>(due) : free;
    for (std::size_t i = 0; i < count; ++i) Emit(random);
}

void ParticleSystem::Emit(Random& random) {
    // A direction spread evenly over the cone's cap: cos θ uniform between cos(angle) and 1.
    const float cosAngle = std::cos(std::clamp(shape.angle, 0.0f, 180.0f) * Mathf::Deg2Rad);
    // An angle of 0 leaves only 1, straight ahead; 90 spans a half sphere and 180 the whole one.
    const float cosTheta = random.Range(cosAngle, 1.0f);
    // Held at zero or above, since rounding could otherwise put a negative number under the root.
    const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
    const float phi = random.Range(0.0f, 2.0f * Mathf::PI);
    const Vector3 local{sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    const Transform& transform = GetTransform();
    Particle particle;
    particle.position = transform.Position();
    particle.velocity = transform.Rotation() * local * main.startSpeed;
    particle.color = main.startColor;
    particle.size = main.startSize;
    particle.lifetime = main.startLifetime;
    particles_.push_back(particle);
}

ParticleSimulation::ParticleSimulation(EngineCore& engine)
    : random_(engine.GetRandom().SeedValue() ^ 0x9E3779B97F4A7C15ull) {}

ParticleSimulation& ParticleSimulation::Of(EngineCore& engine) {
    if (auto* simulation = engine.FindModule<ParticleSimulation>()) return *simulation;
    return engine.AddModule<ParticleSimulation>();
}

void ParticleSimulation::Add(ParticleSystem& system) {
    // A system listed twice would be stepped twice a frame.
    if (std::find(systems_.begin(), systems_.end(), &system) == systems_.end())
        systems_.push_back(&system);
}

void ParticleSimulation::Remove(ParticleSystem& system) {
    std::erase(systems_, &system);
}

std::vector<PhaseSlot> ParticleSimulation::Phases() const {
    return {{FramePhase::Particles, 0}};
}

void ParticleSimulation::Run(FramePhase, EngineCore& engine) {
    const float seconds = engine.GetClock().deltaTime;
    // Systems draw from the shared generator in list order, so the numbers one gets depend on
    // those ahead of it.
    for (ParticleSystem* system : systems_) system->Simulate(seconds, random_);
}

ENGINE_REGISTER_TYPE(ParticleSystem::MainModule, "ParticleSystem.MainModule") {
    using M = ParticleSystem::MainModule;
    type.Field("startLifetime", &M::startLifetime)
        .With(Range::From(0))
        .Field("startSpeed", &M::startSpeed)
        .Field("startSize", &M::startSize)
        .With(Range::From(0))
        .Field("startColor", &M::startColor)
        .Field("maxParticles", &M::maxParticles)
        .With(Range::From(0))
        .Field("playOnAwake", &M::playOnAwake);
}

ENGINE_REGISTER_TYPE(ParticleSystem::EmissionModule, "ParticleSystem.EmissionModule") {
    type.Field("rateOverTime", &ParticleSystem::EmissionModule::rateOverTime).With(Range::From(0));
}

ENGINE_REGISTER_TYPE(ParticleSystem::ShapeModule, "ParticleSystem.ShapeModule") {
    type.Field("angle", &ParticleSystem::ShapeModule::angle).With(Range::From(0, 180));
}

// Only the authored modules are fields; the live particles, the fraction owed and the playing
// state are not registered.
ENGINE_REGISTER_TYPE(ParticleSystem, "ParticleSystem") {
    type.Field("main", &ParticleSystem::main)
        .Field("emission", &ParticleSystem::emission)
        .Field("shape", &ParticleSystem::shape)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop)
        .Method("Clear", &ParticleSystem::Clear);
}

}  // namespace engine
