#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/module.h"
#include "engine/core/object.h"
#include "engine/math/animation_curve.h"

namespace engine {

class EngineCore;

struct TweenId {
    std::uint64_t value = 0;
    friend bool operator==(TweenId, TweenId) = default;
};

// The engine's tweens: a float carried from where a getter reads it to an end value over a
// length of game time, eased by a curve (elapsed fraction 0..1 to progress fraction 0..1),
// written through a setter every frame in the Tweens phase (after the animators) until it
// arrives. A tween dies with its target: once that object is destroyed, it stops unwritten.
class TweenService : public EngineModule {
public:
    explicit TweenService(EngineCore& engine);
    ~TweenService() override;
    // The engine's tweens, added on first use.
    static TweenService& Install(EngineCore& engine);

    // Starts at once from getter()'s value; a length of 0 or less arrives in the next frame.
    TweenId To(const Object& target, std::function<float()> getter,
               std::function<void(float)> setter, float endValue, float duration,
               const AnimationCurve& ease);
    void Kill(TweenId id);
    // Every tween of the target.
    void Kill(const Object& target);
    bool IsPlaying(TweenId id) const;
    std::size_t PlayingCount() const;

    std::vector<PhaseSlot> Phases() const override;
    void Run(FramePhase phase, EngineCore& engine) override;

private:
    struct Playing;

    EngineCore& engine_;
    std::vector<std::unique_ptr<Playing>> tweens_;
    std::uint64_t nextId_ = 0;
    bool running_ = false;
};

}  // namespace engine
