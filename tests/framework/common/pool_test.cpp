/*
 * Checks how a pool creates, hands out and takes back components, and what the different factories
 * give it. A pool asks its factory for the starting members, hands out free ones in order and
 * creates one more when none is left. The Coin type counts the calls to Initialize and Reset,
 * which shows when the pool makes them. Factories whose products a pool cannot hold make its
 * constructor throw.
 */
#include "framework/common/pool.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "support/engine_fixture.h"

namespace {

using namespace Quillfen::CommonTools::Pool;

// Implements both optional interfaces; each count records the calls made to one instance.
class Coin : public engine::Component, public IInitializable, public IResettable {
public:
    int initialized = 0;
    int resets = 0;
    void Initialize() override { ++initialized; }
    void Reset() override { ++resets; }
};
// Registered, so that clones of a template carry it.
ENGINE_REGISTER_TYPE(Coin, "PoolTestCoin") {}

class PoolTest : public testing_support::EngineTest {
protected:
    engine::Transform& container = Create("coins").GetTransform();

    std::vector<std::string> Names(const Pool<Coin>& pool) {
        std::vector<std::string> names;
        for (const auto& member : pool.Members) names.push_back(member->Owner().Name());
        return names;
    }
};

TEST_F(PoolTest, HandsOutMembersInCreationOrderThenGrowsByOne) {
    Pool<Coin> pool(std::make_shared<ComponentFactory<Coin>>("Coin"), 3, &container);
    EXPECT_EQ(Names(pool), (std::vector<std::string>{"Coin0", "Coin1", "Coin2"}));
    EXPECT_TRUE(pool.Unavailable.empty());
    EXPECT_EQ(container.ChildCount(), 3) << "every member lives under the container";

    std::vector<Coin*> out;
    // The pool starts with three members, so the fourth call has to create one.
    for (int i = 0; i < 4; ++i) out.push_back(&pool.Allocate());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i], pool.Members[i].Get()) << i;
    EXPECT_EQ(Names(pool).back(), "Coin3") << "the fourth is new";
    EXPECT_EQ(pool.Unavailable.size(), 4u);

    // With the other three still in use, this is the only free member, so the next Allocate has to
    // return it.
    pool.Release(*out[1]);
    EXPECT_EQ(out[1]->resets, 1);
    EXPECT_EQ(&pool.Allocate(), out[1]) << "the released member comes back first";
    EXPECT_EQ(out[1]->initialized, 1) << "reset, never initialised again";
    EXPECT_TRUE(out[1]->IsActiveAndEnabled()) << "a released member stays as it was";
    EXPECT_EQ(pool.Members.size(), 4u);

    // Release does not check that the member is in use: the second call resets it again, and no
    // entry is added to Members.
    pool.Release(*out[2]);
    pool.Release(*out[2]);
    EXPECT_EQ(out[2]->resets, 2) << "released twice, reset twice";
    auto& stranger = Create("stranger").AddComponent<Coin>();
    // A component from elsewhere is reset like a member, but the pool does not take it in.
    pool.Release(stranger);
    EXPECT_EQ(stranger.resets, 1);
    EXPECT_EQ(pool.Members.size(), 4u) << "a stranger does not join";
}

TEST_F(PoolTest, AnEmptyPoolMakesItsFirstMemberOnDemand) {
    // A starting size of 0 is allowed, and the factory falls back to the name "Component" when
    // none is given.
    Pool<Coin> pool(std::make_shared<ComponentFactory<Coin>>(), 0, &container);
    EXPECT_TRUE(pool.Members.empty());
    Coin& first = pool.Allocate();
    EXPECT_EQ(first.Owner().Name(), "Component0");
    EXPECT_EQ(first.initialized, 1);
}

TEST_F(PoolTest, TemplateFactoriesNumberTheirClonesEachFromZero) {
    auto& original = Create("Gem");
    original.AddComponent<Coin>();
    original.GetTransform().SetPosition({0, 5, 0});
    // Without a name of its own, the factory numbers its clones under the template's name.
    auto gems = std::make_shared<PrefabFactory<Coin>>(original);
    // Each factory keeps its own count, so a second one on the same template starts again at 0.
    auto rubies = std::make_shared<PrefabFactory<Coin>>(original, "Ruby");
    Pool<Coin> first(gems, 2, &container);
    Pool<Coin> second(rubies, 2, &container);
    EXPECT_EQ(Names(first), (std::vector<std::string>{"Gem0", "Gem1"}));
    EXPECT_EQ(Names(second), (std::vector<std::string>{"Ruby0", "Ruby1"}));
    EXPECT_EQ(first.Members[0]->GetTransform().Position(), (engine::Vector3{0, 5, 0}))
        << "at the template's own pose, kept under the container";

    auto& plain = Create("plain");
    PrefabFactory<Coin> withoutCoin(plain);
    // A template that lacks the component gives null from the factory; the pool turns that into an
    // exception while it fills itself.
    EXPECT_EQ(withoutCoin.Create(), nullptr);
    EXPECT_THROW(Pool<Coin>(std::make_shared<PrefabFactory<Coin>>(plain), 1, &container),
                 engine::NullReferenceError);
}

TEST_F(PoolTest, APlainFactoryMakesObjectsNoPoolCanHold) {
    struct Note {
        int value = 7;
    };
    // Works for a type that is no component at all, and makes a new object on each call.
    Factory<Note> notes;
    Note* a = notes.Create();
    Note* b = notes.Create();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->value, 7);
    // The element type is the same as in the pools above; the factory alone makes the constructor
    // throw.
    EXPECT_THROW(Pool<Coin>(std::make_shared<Factory<Coin>>(), 1, &container),
                 engine::NullReferenceError);
}

}  // namespace
