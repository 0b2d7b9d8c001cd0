/*
 * Exercises runtime sets, shared lists that hold each member once and keep their insertion order,
 * along with the components and references that use them. A registerer adds its object's transform
 * when enabled and removes it when disabled; a reseter empties its set when enabled. The fixture
 * owns one transform set that these components share, and Names() shows its contents in order.
 * References are checked last, for when they yield their own list, the live set or nothing.
 */
#include "framework/scriptable/runtime_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/asset_database.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "framework/scriptable/registerers.h"
#include "framework/scriptable/runtime_set_reference.h"
#include "framework/scriptable/runtime_set_reseter.h"
#include "support/engine_fixture.h"

namespace {

using namespace Quillfen::RuntimeSets;
using engine::Vector3;
using Quillfen::References::TransformRuntimeSetReference;
using Quillfen::References::Vector3RuntimeSetReference;
using Quillfen::Registerers::RuntimeSetRegisterer;

// Lists its object's transform while enabled, as the game's registerers list their parts.
class TransformSetRegisterer : public RuntimeSetRegisterer<TransformRuntimeSet> {
public:
    engine::Ref<TransformRuntimeSet> transformRuntimeSet;

protected:
    // The base class gets its set and its member through these two overrides; it does the adding
    // and removing itself.
    const engine::Ref<TransformRuntimeSet>& RuntimeSetLink() const override {
        return transformRuntimeSet;
    }
    ElementType OwnMember() const override { return GetTransform(); }
};

class RuntimeSetTest : public testing_support::EngineTest {
protected:
    TransformRuntimeSet& transforms = engine.Assets().Create<TransformRuntimeSet>("Transforms");

    // Components are added to an inactive object so that their links are set before they act.
    template <class C>
    C& AddInactive(engine::SceneObject& object) {
        object.SetActive(false);
        return object.AddComponent<C>();
    }

    engine::SceneObject& Registered(const char* name) {
        engine::SceneObject& object = Create(name);
        // The set is linked before the activation below, which is what adds the transform to it.
        AddInactive<TransformSetRegisterer>(object).transformRuntimeSet = transforms;
        object.SetActive(true);
        return object;
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& item : transforms.Items) names.push_back(item ? item->Name() : "<none>");
        return names;
    }
};

TEST(RuntimeSet, HoldsAnObjectOnceAndRemovesItOnce) {
    // Scene objects need a scene to live in, so this test builds an engine of its own without the
    // fixture.
    engine::Engine engine;
    auto& scene = engine.Scenes().CreateScene("Test");
    auto& object = scene.CreateObject("runner");
    auto& set = engine.Assets().Create<SceneObjectRuntimeSet>();
    set.Add(object);
    set.Add(object);
    EXPECT_EQ(set.Items.size(), 1u);
    set.Remove(object);
    EXPECT_TRUE(set.Items.empty());
    set.Remove(object);  // absent: nothing happens
    EXPECT_TRUE(set.Items.empty());
}

TEST(RuntimeSet, VectorsAreTheSameMemberOnlyWhenExactlyEqual) {
    Vector3RuntimeSet set;
    set.Add({1, 2, 3});
    set.Add({1, 2, 3});
    EXPECT_EQ(set.Items.size(), 1u);
    for (int axis = 0; axis < 3; ++axis) {
        Vector3 nextDoor{1, 2, 3};
        // Every coordinate is below 10, so this steps up to the next representable float, the
        // smallest difference that equality can see.
        nextDoor[axis] = std::nextafter(nextDoor[axis], 10.0f);
        Vector3RuntimeSet pair;
        pair.Add({1, 2, 3});
        pair.Add(nextDoor);
        EXPECT_EQ(pair.Items.size(), 2u) << "one float step on axis " << axis;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    set.Add({nan, 0, 0});
    // An ordinary == would never match a NaN and would let this one in again. The size of 2 is {1,
    // 2, 3} plus a single NaN vector.
    set.Add({nan, 0, 0});
    EXPECT_EQ(set.Items.size(), 2u);
    set.Remove({nan, 0, 0});
    EXPECT_EQ(set.Items.size(), 1u) << "a member with a NaN can still be removed";
}

TEST(RuntimeSet, RemovalKeepsTheOrderOfTheOthers) {
    StringRuntimeSet set;
    // The second "b" is refused and does not move the first, so the order stays a, b, c.
    for (const char* text : {"a", "b", "c", "b"}) set.Add(text);
    EXPECT_EQ(set.Items, (std::vector<std::string>{"a", "b", "c"}));
    set.Remove(std::string("b"));
    EXPECT_EQ(set.Items, (std::vector<std::string>{"a", "c"}));
}

TEST(RuntimeSet, AddAndRemoveAreBindable) {
    const engine::TypeInfo* type = engine::TypeRegistry::Instance().Find<Vector3RuntimeSet>();
    ASSERT_NE(type, nullptr);
    Vector3RuntimeSet set;
    // Bound calls take engine::Value arguments, so the vector is wrapped first and the same value
    // serves both calls.
    const engine::Value point = Vector3{1, 2, 3};
    type->FindMethod("Add")->invoke(set, std::span(&point, 1));
    EXPECT_EQ(set.Items.size(), 1u);
    type->FindMethod("Remove")->invoke(set, std::span(&point, 1));
    EXPECT_TRUE(set.Items.empty());
}

TEST_F(RuntimeSetTest, ADestroyedMemberReadsAsNoneAndCanStillBeRemoved) {
    auto& doomed = Create("doomed");
    auto& kept = Create("kept");
    // Taken while the object is alive, because after its destruction this link is the only way
    // left to name that member.
    const engine::Ref<engine::Transform> doomedLink = doomed.GetTransform();
    transforms.Add(doomedLink);
    transforms.Add(kept.GetTransform());
    engine::DestroyImmediate(doomed);
    EXPECT_EQ(Names(), (std::vector<std::string>{"<none>", "kept"}));
    transforms.Add(engine::Ref<engine::Transform>());  // a none link is another member
    EXPECT_EQ(transforms.Items.size(), 3u);
    // Two entries now read as none, at index 0 and index 2. Only the first came from the destroyed
    // object, and it is the one removed, so a dead link still differs from an empty one.
    transforms.Remove(doomedLink);
    EXPECT_EQ(Names(), (std::vector<std::string>{"kept", "<none>"}));
}

TEST_F(RuntimeSetTest, RegisterersListTheirObjectWhileEnabled) {
    auto& a = Registered("a");
    auto& b = Registered("b");
    Registered("c");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c"}));
    a.SetActive(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c"}));
    a.SetActive(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "c", "a"})) << "re-enabling appends";
    // Disabling the component alone has the same effect as deactivating its whole object.
    b.GetComponent<TransformSetRegisterer>()->SetEnabled(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a"}));
    engine::DestroyImmediate(a);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c"})) << "destruction disables first";
}

TEST_F(RuntimeSetTest, RegistererWithoutASetFailsWithTheNullReferenceError) {
    engine::CapturedLog log;
    auto& object = Create("lost");
    // Skips AddInactive on purpose: the component is enabled before its set can be linked.
    object.AddComponent<TransformSetRegisterer>();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_TRUE(transforms.Items.empty());
}

TEST_F(RuntimeSetTest, ReseterEmptiesItsSetWhenEnabled) {
    auto& a = Registered("a");
    Registered("b");
    auto& holder = Create("reseter");
    auto& reseter = AddInactive<TransformRuntimeSetReseter>(holder);
    reseter.runtimeSet = transforms;
    // Activation enables the reseter, which clears the entries of a and b without touching their
    // registerers.
    holder.SetActive(true);
    EXPECT_TRUE(transforms.Items.empty()) << "emptied though a and b are still enabled";
    Tick();
    EXPECT_TRUE(transforms.Items.empty()) << "they do not come back by themselves";
    // A registerer adds its member only on being enabled, so a has to be switched off and on.
    // Switching off asks to remove a member that is already gone, which does nothing.
    a.SetActive(false);
    a.SetActive(true);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
    // Brings the set to two members, a and the holder, so that both checks below have something to
    // keep or to clear.
    transforms.Add(holder.GetTransform());
    reseter.SetEnabled(false);
    EXPECT_EQ(transforms.Items.size(), 2u) << "disabling leaves the set alone";
    reseter.SetEnabled(true);
    EXPECT_TRUE(transforms.Items.empty());
}

TEST_F(RuntimeSetTest, SetReferenceYieldsItsListTheLiveSetOrNone) {
    auto& a = Create("a");
    // The constructor argument selects the mode: a list makes a constant reference, a link to a
    // set makes a linked one.
    TransformRuntimeSetReference constant{
        std::vector<engine::Ref<engine::Transform>>{a.GetTransform()}};
    constant.Reference = transforms;  // linked, yet constant mode keeps the authored list
    ASSERT_NE(constant.Value(), nullptr);
    EXPECT_EQ(constant.Value()->size(), 1u);

    const TransformRuntimeSetReference linked{engine::Ref<TransformRuntimeSet>(transforms)};
    // Kept across the Add below to show that the pointer leads to the set's own list rather than
    // to a snapshot.
    const auto* live = linked.Value();
    ASSERT_EQ(live, &transforms.Items);
    transforms.Add(a.GetTransform());
    EXPECT_EQ(live->size(), 1u) << "later additions show through";

    // Linked mode with no set behind it: Value() gives null rather than an empty list, so callers
    // must check before using it.
    const Vector3RuntimeSetReference missing{engine::Ref<Vector3RuntimeSet>()};
    EXPECT_EQ(missing.Value(), nullptr);
    // The implicit conversion to a list pointer yields the same null as Value().
    const std::vector<Vector3>* converted = missing;
    EXPECT_EQ(converted, nullptr);
    EXPECT_TRUE(Vector3RuntimeSetReference().UseConstant());
}

}  // namespace
