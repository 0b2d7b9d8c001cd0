/*
 * Checks that the order declared when a component class is registered decides when its instances
 * start and update. Recorder classes write their object's name into two shared lists, which the
 * tests compare with the expected sequence after a tick. The lists outlive a test, so each test
 * clears those it reads before it creates anything.
 */
#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "support/engine_fixture.h"

namespace {

using engine::Component;

std::vector<std::string> updates;
std::vector<std::string> starts;

// The tag is never read. It makes every instantiation a separate class with a typeid of its own,
// which can then be registered with its own order.
template <int Tag>
class Recorder : public Component {
public:
    void OnStart() override { starts.push_back(Name()); }
    void OnUpdate() override { updates.push_back(Name()); }
};

using Plain = Recorder<0>;
using Early = Recorder<1>;
using AfterEarly = Recorder<2>;
using AfterAfterEarly = Recorder<3>;
using BeforeEarly = Recorder<4>;
using Explicit = Recorder<5>;

ENGINE_REGISTER_TYPE(Early, "OrderEarly") {
    type.Order(-20);
}
ENGINE_REGISTER_TYPE(AfterEarly, "OrderAfterEarly") {
    type.After<Early>();
}
ENGINE_REGISTER_TYPE(AfterAfterEarly, "OrderAfterAfterEarly") {
    type.After<AfterEarly>();
}
ENGINE_REGISTER_TYPE(BeforeEarly, "OrderBeforeEarly") {
    type.Before<Early>();
}
ENGINE_REGISTER_TYPE(Explicit, "OrderExplicit") {
    type.Order(100);
}

TEST(ExecutionOrder, MarkersResolveThroughChains) {
    const auto& registry = engine::TypeRegistry::Instance();
    // Plain is not registered and reads as 0.
    EXPECT_EQ(registry.ExecutionOrderOf(typeid(Plain)), 0);
    EXPECT_EQ(registry.ExecutionOrderOf(typeid(Early)), -20);
    // After adds 10 to the order of the class it names and Before takes 10 away: -20 + 10 = -10,
    // then -10 + 10 = 0 for the second link, and -20 - 10 = -30.
    EXPECT_EQ(registry.ExecutionOrderOf(typeid(AfterEarly)), -10);
    EXPECT_EQ(registry.ExecutionOrderOf(typeid(AfterAfterEarly)), 0);
    EXPECT_EQ(registry.ExecutionOrderOf(typeid(BeforeEarly)), -30);
}

class ExecutionOrderTest : public testing_support::EngineTest {};

TEST_F(ExecutionOrderTest, FirstFramesAndUpdatesRunByOrderThenByCreation) {
    updates.clear();
    starts.clear();
    // Created in an order unlike the one they must run in.
    Create("explicit").AddComponent<Explicit>();
    Create("after-after").AddComponent<AfterAfterEarly>();
    Create("plain-1").AddComponent<Plain>();
    Create("after").AddComponent<AfterEarly>();
    Create("early").AddComponent<Early>();
    Create("before").AddComponent<BeforeEarly>();
    Create("plain-2").AddComponent<Plain>();
    Tick();
    // Orders in sequence: -30, -20, -10, 0, 0, 0, 100. The three at 0 tie and keep their order of
    // creation, so after-after comes before plain-1 and plain-2.
    const std::vector<std::string> expected{"before",  "early",   "after",   "after-after",
                                            "plain-1", "plain-2", "explicit"};
    EXPECT_EQ(updates, expected);
    EXPECT_EQ(starts, expected) << "a class that runs after another starts after it too";
}

TEST_F(ExecutionOrderTest, AComponentWhoseObjectIsDestroyedBeforeItsFirstFrameNeverStarts) {
    starts.clear();
    engine::SceneObject& doomed = Create("doomed");
    engine::SceneObject& child = scene.CreateObject("child", &doomed.GetTransform());
    doomed.AddComponent<Plain>();
    child.AddComponent<Plain>();
    Create("kept").AddComponent<Plain>();
    // The child is not destroyed by name; it goes with its parent, and its component must not
    // start either.
    engine::Destroy(doomed);  // as a second single instance does at creation
    Tick();
    EXPECT_EQ(starts, std::vector<std::string>{"kept"});
}

}  // namespace
