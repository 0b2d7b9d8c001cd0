/*
 * Exercises small scene components and helpers against the fixture's engine. A typical test
 * creates an object, adds the component, drives it by a direct call or by ticking frames, then
 * reads the outcome from the scene, the log, the debug lines or a file. Destruction and line
 * expiry are deferred to the frame, so the order of call, tick and check is part of what is
 * proved.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/debug_draw.h"
#include "engine/services/platform.h"
#include "engine/services/url_launcher.h"
#include "framework/common/active_only_on_ios.h"
#include "framework/common/capture.h"
#include "framework/common/debug_extension.h"
#include "framework/common/destroyable.h"
#include "framework/common/notifier.h"
#include "framework/common/resolvers.h"
#include "framework/common/set_dirty.h"
#include "framework/common/url_opener.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Quillfen::CommonTools::Utils;
using engine::Vector3;

class SmallBehavioursTest : public testing_support::EngineTest {};

TEST_F(SmallBehavioursTest, NotifierFiresByPositionOrByKey) {
    auto& notifier = Create("notifier").AddComponent<Notifier>();
    std::vector<int> fired;
    // Listener i records i, captured by value because the loop variable is gone when the events
    // fire.
    for (int i = 0; i < 3; ++i) {
        notifier.events.emplace_back();
        notifier.events.back().AddListener([&fired, i] { fired.push_back(i); });
    }
    // Keys pair with events by position. "close" stands at 1 and 2, so a result of 1 shows that
    // the first match wins, and "orphan key" at 3 has no event behind it.
    notifier.eventsKeys = {"open", "close", "close", "orphan key"};
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, which is why the
        // notifier is passed in as an argument.
        void (*call)(Notifier&);
        std::vector<int> fired;
    };
    const Case cases[] = {
        {"Notify(1)", [](Notifier& n) { n.Notify(1); }, {1}},
        {"Notify(-1)", [](Notifier& n) { n.Notify(-1); }, {}},
        {"Notify(count)", [](Notifier& n) { n.Notify(3); }, {}},
        {"Call(open)", [](Notifier& n) { n.Call("open"); }, {0}},
        {"Call(close): the first key of the name", [](Notifier& n) { n.Call("close"); }, {1}},
        {"Call(unlisted)", [](Notifier& n) { n.Call("jump"); }, {}},
        {"Call(a key without an event)", [](Notifier& n) { n.Call("orphan key"); }, {}},
    };
    for (const Case& c : cases) {
        fired.clear();
        c.call(notifier);
        EXPECT_EQ(fired, c.fired) << c.what;
    }
}

TEST_F(SmallBehavioursTest, DestroyableRemovesItsObjectAtTheEndOfTheFrame) {
    auto& destroyable = Create("crate").AddComponent<Destroyable>();
    destroyable.Destroy();
    // Destroy only schedules the removal: the object still counts until the frame has run.
    EXPECT_EQ(scene.RootCount(), 1u);
    Tick();
    EXPECT_EQ(scene.RootCount(), 0u);
}

TEST_F(SmallBehavioursTest, ActiveOnlyOnIOSKeepsItsObjectOnApplesPlatformsAlone) {
    EXPECT_EQ(engine::RunningPlatform::Of(engine), engine::Platform::Linux);
    struct Case {
        engine::Platform platform;
        bool active;
    };
    for (const Case c :
         {Case{engine::Platform::Linux, false}, Case{engine::Platform::IOS, true},
          Case{engine::Platform::MacOS, true}, Case{engine::Platform::Android, false},
          Case{engine::Platform::Windows, false}}) {
        // The platform must be set before the component is added, as the active state is read
        // straight afterwards with no frame between.
        engine::RunningPlatform::Set(engine, c.platform);
        auto& object = Create("ios only");
        object.AddComponent<ActiveOnlyOnIOS>();
        EXPECT_EQ(object.ActiveSelf(), c.active) << engine::ToString(c.platform);
        // Removed at once, since no frame runs in this loop to carry out a deferred destruction.
        engine::DestroyImmediate(object);
    }
}

TEST_F(SmallBehavioursTest, UrlOpenerHandsItsAddressToTheDesktop) {
    // The process id keeps test programs that run side by side out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("url-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path opener = folder / "opener";
    // The script writes one argument per line, so a second argument would show up as a second
    // line. The temporary stream closes the file at the end of this statement, before anything
    // runs it.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (folder / "opened").string()
                          << "'\n";
    // A newly written file has no execute permission, and the opener has to be run as a program.
    fs::permissions(opener, fs::perms::owner_all);
    auto& launcher = engine::UrlLauncher::Of(engine);
    launcher.SetOpener(opener.string());

    auto& button = Create("rate us").AddComponent<UrlOpener>();
    button.url = "https://studio.example/rate";
    button.OpenUrl();
    // Reading the output while the opener still runs could find the file missing or half written.
    ASSERT_TRUE(TickUntil([&] { return launcher.Running() == 0; }));
    std::stringstream opened;
    opened << std::ifstream(folder / "opened").rdbuf();
    EXPECT_EQ(opened.str(), "https://studio.example/rate\n");

    engine::CapturedLog log;
    // A file address is refused: one error is logged and no opener is left running.
    button.url = "file:///etc/passwd";
    button.OpenUrl();
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    EXPECT_EQ(launcher.Running(), 0u);
    fs::remove_all(folder);
}

class CountingGraphic : public engine::Graphic {
public:
    int requests = 0;
    void SetVerticesDirty() override { ++requests; }
};

TEST_F(SmallBehavioursTest, SetDirtyMarksTheGraphicBesideItEveryFrame) {
    auto& label = Create("label");
    auto& graphic = label.AddComponent<CountingGraphic>();
    auto& setDirty = label.AddComponent<SetDirty>();
    EXPECT_EQ(setDirty.m_graphic.Get(), &graphic) << "taken from its object when added";
    // The graphic gets one request per frame, so 0.1 s yields five at a step of 0.02 s.
    Simulate(0.1f);
    EXPECT_EQ(graphic.requests, 5);

    engine::CapturedLog log;
    Create("bare").AddComponent<SetDirty>();
    Tick();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "missing link to a Graphic"));
}

TEST_F(SmallBehavioursTest, ResolverFactoryFindsTheResolverListedForAnId) {
    struct Coins : Quillfen::CommonTools::Resolvers::AbstractResolver {
        void Resolve() override {}
    };
    auto& shop = Create("shop");
    auto& coins = shop.AddComponent<Coins>();
    auto& gems = shop.AddComponent<Coins>();
    auto& factory = shop.AddComponent<Quillfen::CommonTools::Resolvers::ResolverFactory>();
    // Ids and resolvers pair by position: "coins" is listed at 0 and 2, and the first place wins.
    // "hats" at 3 lies past the end of the three resolvers.
    factory.itemsIds = {"coins", "gems", "coins", "hats"};
    factory.resolvers = {coins, gems, gems};
    EXPECT_EQ(factory.GetResolver("coins"), &coins);
    EXPECT_EQ(factory.GetResolver("gems"), &gems);
    EXPECT_EQ(factory.GetResolver("hats"), nullptr) << "no resolver at its position";
    EXPECT_EQ(factory.GetResolver("boots"), nullptr);
}

TEST_F(SmallBehavioursTest, DrawCrossDrawsThreeAxisLinesThroughTheCentre) {
    using Quillfen::CommonTools::Extensions::DebugExtension;
    // The size is the reach on either side of the centre: 0.5 around y = 2 gives a line from 1.5
    // to 2.5. The lines come in the order y, x, z, so entries 0 to 2 belong to this cross and 3 to
    // 5 to the next.
    DebugExtension::DrawCross({1, 2, 3}, 0.5f);
    DebugExtension::DrawCross({0, 0, 0}, 2, engine::Color::Red(), 1);
    const auto& lines = engine::DebugDrawing::Of(engine).Lines();
    ASSERT_EQ(lines.size(), 6u);
    const Vector3 ends[][2] = {
        {{1, 1.5f, 3}, {1, 2.5f, 3}}, {{0.5f, 2, 3}, {1.5f, 2, 3}}, {{1, 2, 2.5f}, {1, 2, 3.5f}}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].from, ends[i][0]);
        EXPECT_EQ(lines[i].to, ends[i][1]);
        EXPECT_EQ(lines[i].color, engine::Color::White());
    }
    EXPECT_EQ(lines[3].from, (Vector3{0, -2, 0}));
    EXPECT_EQ(lines[5].color, engine::Color::Red());
    Tick(0.5f);
    EXPECT_EQ(engine::DebugDrawing::Of(engine).Lines().size(), 3u) << "the one-frame cross goes";
    Tick(0.5f);
    EXPECT_TRUE(engine::DebugDrawing::Of(engine).Lines().empty()) << "the other after a second";
}

}  // namespace
