/*
 * Covers small engine helpers: remapping numbers, testing layer masks, clearing children, keeping
 * an object across scenes, and markers that set execution order or tag a field. Test components
 * append their object's name to namespace-level lists when the engine calls them, so the order of
 * the names is the order of the calls. The registration blocks attach the markers to types, and
 * the tests read the effect from a tick or from the type registry.
 */
#include "framework/common/engine_extensions.h"

#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "engine/scene/scene_manager.h"
#include "framework/common/dont_destroy_on_load.h"
#include "framework/common/execution_markers.h"
#include "support/engine_fixture.h"

namespace {

using Quillfen::CommonTools::Extensions::EngineExtensions;
using testing_support::EngineTest;

TEST(EngineExtensions, Remap) {
    // 5 lies half way from 0 to 10, so the result is half way from 100 to 200. 15 lies at 1.5
    // times the range and gives 100 + 150 = 250. In the reversed range, (2 - 4) / (0 - 4) is 0.5.
    EXPECT_FLOAT_EQ(EngineExtensions::Remap(5, 0, 10, 100, 200), 150);
    EXPECT_FLOAT_EQ(EngineExtensions::Remap(15, 0, 10, 100, 200), 250) << "not clamped";
    EXPECT_FLOAT_EQ(EngineExtensions::Remap(2, 4, 0, 0, 1), 0.5f) << "reversed input range";
}

TEST(EngineExtensions, ContainsTakesTheLayerModulo32) {
    const engine::LayerMask bits0and3 = (1 << 0) | (1 << 3);
    struct Case {
        int layer;
        bool contained;
    };
    // 35 and -29 both wrap to layer 3, as 35 - 32 and -29 + 32. The % operator of C++ leaves -29
    // negative, so a plain remainder would not handle that case.
    for (const Case c : {Case{3, true}, Case{0, true}, Case{1, false}, Case{35, true},
                         Case{32, true}, Case{33, false}, Case{-29, true}}) {
        EXPECT_EQ(EngineExtensions::Contains(bits0and3, c.layer), c.contained)
            << "layer " << c.layer;
    }
    // Bit 31 is the sign bit of a 32-bit int, so the masked value can be negative, and a test for
    // "greater than zero" would miss it.
    EXPECT_TRUE(EngineExtensions::Contains(engine::LayerMask(1 << 31), 31));
}

std::vector<std::string> destroyed;

class Witness : public engine::Component {
public:
    void OnDestroy() override { destroyed.push_back(Name()); }
};

class ExtensionsTest : public EngineTest {};

TEST_F(ExtensionsTest, ClearChildrenDestroysFromTheLastChildToTheFirst) {
    // The list outlives each test's engine, so names left by other tests have to go first.
    destroyed.clear();
    auto& parent = Create("parent").GetTransform();
    EngineExtensions::ClearChildren(parent);  // no children: nothing happens
    for (const char* name : {"first", "second", "third"}) {
        scene.CreateObject(name, &parent).AddComponent<Witness>();
    }
    EngineExtensions::ClearChildren(parent);
    // No tick comes between the call and these checks: the children must be destroyed, and gone
    // from the parent, by the time ClearChildren() returns.
    EXPECT_EQ(destroyed, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(parent.ChildCount(), 0);
}

TEST_F(ExtensionsTest, DontDestroyOnLoadMovesItsObjectToThePersistentScene) {
    auto& keeper = Create("keeper");
    keeper.AddComponent<Quillfen::CommonTools::DontDestroyOnLoad>();
    // The object must have moved as soon as the component is added, without waiting for a frame.
    // Its old scene can then be unloaded without taking it along.
    EXPECT_EQ(&keeper.GetScene(), &engine.Scenes().PersistentScene());
    EXPECT_EQ(scene.RootCount(), 0u);

    engine.Scenes().UnloadNow(scene);
    EXPECT_EQ(engine.Scenes().PersistentScene().RootCount(), 1u);
}

std::vector<std::string> order;

// The number serves only to make four distinct types from one body, so that each can be registered
// with a marker of its own.
template <int N>
struct Marked : engine::Component {
    void OnUpdate() override { order.push_back(Name()); }
};
using Target = Marked<0>;
using RunsAfter = Marked<1>;
using RunsBefore = Marked<2>;
using Ordered = Marked<3>;

using Quillfen::CommonTools::ExecuteAfterAttribute;
using Quillfen::CommonTools::ExecuteBeforeAttribute;
using Quillfen::CommonTools::ExecutionOrderAttribute;

ENGINE_REGISTER_TYPE(Target, "MarkerTarget") {
    type.With(ExecutionOrderAttribute(5));
}
ENGINE_REGISTER_TYPE(RunsAfter, "MarkerAfter") {
    type.With(ExecuteAfterAttribute(typeid(Target)));
}
ENGINE_REGISTER_TYPE(RunsBefore, "MarkerBefore") {
    type.With(ExecuteBeforeAttribute(typeid(Target)));
}
ENGINE_REGISTER_TYPE(Ordered, "MarkerOrdered") {
    type.With(ExecutionOrderAttribute(-100));
}

// The objects are created in a different order from the expected one, so creation order alone
// cannot pass. Ordered has -100 and runs first; Target has 5, and the marker places RunsAfter 10
// later, at 15.
TEST_F(ExtensionsTest, ExecutionMarkersOrderTheClasses) {
    order.clear();
    Create("after").AddComponent<RunsAfter>();
    Create("target").AddComponent<Target>();
    Create("before").AddComponent<RunsBefore>();
    Create("ordered").AddComponent<Ordered>();
    Tick();
    EXPECT_EQ(order, (std::vector<std::string>{"ordered", "before", "target", "after"}));
    EXPECT_EQ(engine::TypeRegistry::Instance().ExecutionOrderOf(typeid(RunsAfter)), 15);
}

struct Picker : engine::Component {
    std::string level;
};
ENGINE_REGISTER_TYPE(Picker, "MarkerPicker") {
    type.Field("level", &Picker::level)
        .With(Quillfen::CommonTools::SceneSelectorAttribute("Levels/"));
}

TEST(SceneSelectorAttribute, MarksTheField) {
    // The marker given at registration ends up as a plain path in the field's description, which
    // can be read from the registry without an engine.
    const engine::FieldInfo* field =
        engine::TypeRegistry::Instance().Find<Picker>()->FindField("level");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->sceneSelectorPath, "Levels/");
}

}  // namespace
