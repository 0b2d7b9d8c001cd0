/*
 * Declares the asset and the component that content tests load, save and link, with helpers that
 * point an engine at the fixture project. The fields are the authored data, while the component's
 * counters let a test see which callbacks and bound methods ran.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/content/project.h"
#include "engine/core/asset.h"
#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/math/animation_curve.h"
#include "engine/math/gradient.h"
#include "engine/math/layer_mask.h"
#include "engine/runtime/engine.h"

namespace content_test {

inline std::string FixtureRoot() {
    // The build must define the macro as a string, the folder that holds the fixtures.
    return std::string(QUILLFEN_TEST_FIXTURES) + "/content";
}

// Applies the fixture project (layers, scenes, content folder) to an engine.
inline void UseFixtureProject(engine::Engine& engine) {
    engine::ApplyProject(engine, engine::LoadProject(FixtureRoot()));
}

class ContentNote : public engine::Asset {
public:
    std::string text;
    // Links one note to another, so that references between assets can be tested; it may stay
    // empty.
    engine::Ref<ContentNote> next;
};

// A component with a field of every kind content can author.
class ContentProbe : public engine::Component {
public:
    enum class Mode { Slow, Fast };

    float speed = 1;
    int laps = 0;
    std::string label;
    Mode mode = Mode::Slow;
    engine::Vector3 heading;
    engine::Vector2 offset;
    engine::Color tint = engine::Color::White();
    engine::Quaternion turn = engine::Quaternion::Identity();
    engine::LayerMask ground;
    engine::AnimationCurve ease;
    engine::Gradient fade;
    std::vector<engine::Vector3> waypoints;
    engine::Ref<ContentProbe> partner;
    engine::Ref<engine::SceneObject> home;
    engine::Ref<ContentNote> shared;
    engine::Ref<engine::SceneObject> spawn;
    engine::BindableEvent<> onFinish;
    engine::BindableEvent<engine::Vector3> onHit;

    // Tallies and no content: each callback or method below adds to its own, so a second, unwanted
    // call shows as well as a missing one.
    int created = 0, enabled = 0, cheers = 0, score = 0;
    bool enabledWhenLoadedSeen = false;

    void OnCreate() override { ++created; }
    void OnEnable() override { ++enabled; }
    void Cheer() { ++cheers; }
    void Score(int points) { score += points; }
};

}  // namespace content_test
