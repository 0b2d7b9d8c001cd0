/*
 * Loads scene files into a live engine and checks the objects, links and life-cycle calls that
 * result, then saves them and compares the JSON. Most tests share a fixture whose engine is set up
 * with the fixture project; a table of broken files derives from it and expects one exact message
 * and an untouched scene for each. SceneReader is driven directly where the test supplies the JSON
 * itself, and through the scene manager where a whole scene file is loaded. The last tests build
 * long parent chains to check the depth limit and the stack needed at that limit.
 */
#include "engine/content/scene_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/content/asset_database.h"
#include "engine/content/content_types.h"
#include "engine/content/json_file.h"
#include "engine/content/registration.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "support/param_names.h"
#include "support/small_stack.h"

namespace content_test {

// A stand-in for a user-interface rectangle: a transform class of its own, authored under a key
// of its own, with one field beside the pose.
class PanelTransform : public engine::Transform {
public:
    engine::Vector2 size{100, 100};
};

// Base brings in what is registered for Transform, which lets a panel read position and size from
// the same JSON object.
ENGINE_REGISTER_TYPE(PanelTransform, "PanelTransform") {
    type.Base<engine::Transform>().Field("size", &PanelTransform::size);
}
// A namespace-scope constant is initialised at program start, so the key is known before a test
// reads a file. Nothing reads the constant itself, hence maybe_unused.
[[maybe_unused]] const bool kPanelKind =
    engine::RegisterTransformKind("panelTransform", typeid(PanelTransform));

namespace {

using engine::Json;

// GoogleTest builds a new fixture for each test, so every test starts with its own engine and no
// scene carries over from the test before.
class SceneFileTest : public ::testing::Test {
protected:
    engine::Engine engine;
    SceneFileTest() { UseFixtureProject(engine); }

    // The result is dereferenced at once, so the name has to be a scene that the fixture project
    // can load.
    engine::Scene& Load(const char* name) {
        return *engine.Scenes().LoadScene(name, engine::LoadSceneMode::Additive);
    }
    // Neither look-up is checked for null: the object must exist in the scene and carry a
    // ContentProbe.
    static ContentProbe& ProbeOf(engine::Scene& scene, const char* object) {
        return *scene.FindObject(object)->GetComponent<ContentProbe>();
    }
};

TEST_F(SceneFileTest, ReadsEveryKindOfValueAndLink) {
    engine::Scene& scene = Load("level");
    ContentProbe& runner = ProbeOf(scene, "Runner");
    ContentProbe& rival = ProbeOf(scene, "Rival");
    engine::SceneObject& start = *scene.FindObject("Start Line");

    EXPECT_FLOAT_EQ(runner.speed, 6.5f);
    EXPECT_EQ(runner.laps, 3);
    EXPECT_EQ(runner.label, "blue");
    EXPECT_EQ(runner.mode, ContentProbe::Mode::Fast);
    EXPECT_EQ(runner.heading, engine::Vector3::Forward());
    EXPECT_EQ(runner.offset, (engine::Vector2{0.5f, -1}));
    EXPECT_EQ(runner.tint, engine::Color::FromRgba8(255, 128, 0, 255));
    // Bits 9 and 0 together make 512 + 1 = 513, so this field holds two layers at once.
    EXPECT_EQ(runner.ground.value, (1 << 9) | 1);
    EXPECT_FLOAT_EQ(runner.ease.Evaluate(1), 1);
    EXPECT_EQ(runner.fade.Evaluate(1), (engine::Color{0, 0, 1, 0}));
    ASSERT_EQ(runner.waypoints.size(), 2u);
    // The probes link to each other, so one of the two links has to name a component further down
    // the file. Both can be right only if links are settled with both components in place.
    EXPECT_EQ(runner.partner.Get(), &rival);
    EXPECT_EQ(rival.partner.Get(), &runner);
    EXPECT_EQ(runner.home.Get(), &start);
    EXPECT_EQ(runner.shared->text, "fast");
    EXPECT_EQ(runner.spawn->Name(), "Runner");
    EXPECT_EQ(runner.onFinish.AuthoredCount(), 2);
    // Invoke passes no argument, so the 5 that arrives in score has to be a constant authored in
    // the file.
    runner.onFinish.Invoke();
    EXPECT_EQ(rival.cheers, 1);
    EXPECT_EQ(rival.score, 5);

    // Objects: names, layers, hierarchy, pose, flags.
    engine::SceneObject& runnerObject = runner.Owner();
    EXPECT_EQ(runnerObject.Layer(), 8);
    EXPECT_EQ(runnerObject.GetTransform().Position(), (engine::Vector3{1, 2, 3}));
    // The authored rotation is a quarter turn that takes forward onto right.
    EXPECT_EQ(runnerObject.GetTransform().Forward(), engine::Vector3::Right());
    EXPECT_EQ(rival.Owner().Parent(), &start);
    EXPECT_FALSE(start.ActiveSelf());
    EXPECT_FALSE(rival.Enabled());
    // The life cycle ran once the whole file was in: the active runner was created and enabled,
    // the rival under an inactive parent was not created at all.
    EXPECT_EQ(runner.created, 1);
    EXPECT_EQ(runner.enabled, 1);
    EXPECT_EQ(rival.created, 0);
}

TEST_F(SceneFileTest, SavingAndLoadingAgainGivesTheSameFile) {
    // The first save is taken straight after loading, with no tick between, so no frame update has
    // changed a value.
    const Json first = engine::SaveScene(Load("level"));
    // The process id in the name keeps test processes that run side by side from writing to each
    // other's file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("quillfen_round_trip_" + std::to_string(::getpid()) + ".json");
    // Going through a real file puts the written text and its parsing into the round trip, not
    // just the JSON held in memory.
    engine::WriteFileAtomically(path, first.dump(2));
    engine::Scene& again =
        engine.Scenes().LoadSceneFile(path, "again", engine::LoadSceneMode::Additive);
    const Json second = engine::SaveScene(again);
    // The second scene is in memory and saved by now, so the file can go before the checks,
    // whichever of them fail.
    std::filesystem::remove(path);
    // JSON values are compared here, not text, so layout plays no part.
    EXPECT_EQ(first, second);
    // A link to a component is written as the object's id and the component's type, while assets
    // and templates are written by their path under a prefix.
    EXPECT_EQ(first["objects"][0]["components"][0]["partner"], "#rival/ContentProbe");
    EXPECT_EQ(first["objects"][0]["components"][0]["shared"], "asset:variables/Speed");
    EXPECT_EQ(first["objects"][0]["components"][0]["spawn"], "template:runners/Runner");
}

TEST_F(SceneFileTest, SavedObjectsKeepTheirIdsAndClashesAreNumberedApart) {
    engine::Scene& scene = engine.Scenes().CreateScene("ids");
    // Gives every object the same name, so the ids in the saved file cannot come from names.
    const auto add = [&](const char* id, engine::SceneObject* parent) -> engine::SceneObject& {
        engine::SceneObject& object = scene.CreateStagedObject("object", parent);
        object.SetContentId(id);
        return object;
    };
    // Traced through the save: object-1 is kept, the two empty ids become object-2 and object-3,
    // the first dup is kept and the second becomes object-4, because 1 to 3 are taken. The last
    // object asks for object-3, which is gone, and gets object-5.
    engine::SceneObject& root = add("object-1", nullptr);
    engine::SceneObject& unnamed = add("", &root);
    add("", &unnamed);
    add("dup", &root);
    add("dup", &root);
    add("object-3", &root);  // its own id was given away to an object listed before it

    const Json saved = engine::SaveScene(scene);
    std::vector<std::string> ids, parents;
    for (const Json& object : saved["objects"]) {
        ids.push_back(object["id"]);
        // A root is saved with a null parent, which becomes an empty string here so that both
        // lists can be compared as plain text.
        parents.push_back(object["parent"].is_null() ? "" : object["parent"].get<std::string>());
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"object-1", "object-2", "object-3", "dup", "object-4",
                                             "object-5"}));
    // Parent links have to use the ids as given out by the save: the third object points to
    // #object-2, an id that its parent did not have before.
    EXPECT_EQ(parents, (std::vector<std::string>{"", "#object-1", "#object-2", "#object-1",
                                                 "#object-1", "#object-1"}));
    engine::Scene& again = engine.Scenes().CreateScene("again");
    engine::SceneReader reader(engine, "ids.json", again);
    // One root comes back, since the other five objects hang below it. A repeated id would have
    // made the reader refuse the file.
    EXPECT_EQ(reader.Read(saved).size(), 1u) << "unique ids: the file reads back";
}

// One row of the table: the text of a scene file and the complete message expected when it is
// read.
struct BadFile {
    std::string text;
    const char* message;
};

// GoogleTest finds this function by argument-dependent lookup and uses it to print the file's text
// when a case fails, in place of the raw bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* out) {
    *out << c.text;
}

class BadSceneFileTest : public SceneFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadSceneFileTest, IsRefusedWholeWithOneMessage) {
    engine::Scene& scene = engine.Scenes().CreateScene("target");
    // Counted after the target scene is created, so that whatever the scene itself needs is part
    // of the baseline.
    const std::size_t liveBefore = engine::ObjectTable::LiveCount();
    try {
        // The reader lives inside the try block, so it is already destroyed when the counts below
        // are checked. What they see is what a refused read leaves behind in the scene and the
        // object table.
        engine::SceneReader reader(engine, "bad.json", scene);
        reader.Read(engine::ParseJson(GetParam().text, "bad.json"));
        // FAIL returns from the test, so an accepted file is reported once and the checks for
        // leftovers are skipped.
        FAIL() << "accepted: " << GetParam().text;
    } catch (const engine::ContentError& error) {
        EXPECT_EQ(std::string(error.what()), GetParam().message);
    }
    EXPECT_EQ(scene.RootCount(), 0u) << "nothing half-loaded stays behind";
    EXPECT_EQ(engine::ObjectTable::LiveCount(), liveBefore);
}

// The rows run from malformed text through unknown names, wrongly shaped values, broken links,
// event bindings and parent cycles to transforms. Each message gives the place as a path with
// indexes counted from zero. In the cycle of two, a may name b as its parent because b has none
// yet; b naming a closes the loop, so the message points to /objects/1.
INSTANTIATE_TEST_SUITE_P(
    Table, BadSceneFileTest,
    ::testing::Values(
        BadFile{R"({"objects": [)",
                "bad.json: malformed JSON: parse error at line 1, column 14: "
                "syntax error while parsing value - unexpected end of input; expected '[', '{', or "
                "a literal"},
        BadFile{R"({"things": []})", "bad.json: /things: unknown field 'things' of a scene file"},
        BadFile{R"({"objects": [{"id": "a", "components": [{"type": "Nope"}]}]})",
                "bad.json: /objects/0/components/0/type: unknown component type 'Nope'"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "speedd": 1}]}]})",
            "bad.json: /objects/0/components/0/speedd: unknown field 'speedd' of ContentProbe"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "speed": "x"}]}]})",
            "bad.json: /objects/0/components/0/speed: expected a number, got a text"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "laps": 1.5}]}]})",
            "bad.json: /objects/0/components/0/laps: expected an integer, got a number with a "
            "fraction"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "heading": [1, 2]}]}]})",
            "bad.json: /objects/0/components/0/heading: expected a list of 3 numbers, got a list "
            "of 2"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "mode": "Warp"}]}]})",
            "bad.json: /objects/0/components/0/mode: 'Warp' is not a member of Mode"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "ground": ["Lava"]}]}]})",
            "bad.json: /objects/0/components/0/ground/0: there is no layer named 'Lava'"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "partner": "#ghost"}]}]})",
            "bad.json: /objects/0/components/0/partner: '#ghost' links to no object of this file"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "partner": "#b"}]}, {"id": "b"}]})",
            "bad.json: /objects/0/components/0/partner: '#b' has no ContentProbe"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "shared": "asset:../secret"}]}]})",
            "bad.json: /objects/0/components/0/shared: 'asset:../secret' links to "
            "assets/../secret.json: the path may not contain '.' or '..' parts"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "spawn": "template:runners/Gone"}]}]})",
            "bad.json: /objects/0/components/0/spawn: 'template:runners/Gone' links to "
            "templates/runners/Gone.json: the file cannot be read: no such file"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "onFinish": [{"target": "#a", "method": "Cheer"}]}]}]})",
            "bad.json: /objects/0/components/0/onFinish/0/method: unknown method 'Cheer' on "
            "SceneObject"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "onFinish": [{"target": "#a/ContentProbe", "method": "Score"}]}]}]})",
            "bad.json: /objects/0/components/0/onFinish/0/method: 'Score' takes 1 arguments: give "
            "it a constant "
            "\"argument\" or bind a method that fits the event"},
        BadFile{
            R"({"objects": [{"id": "a", "components": [{"type": "ContentProbe", "onHit": [{"target": "#a/ContentProbe", "method": "Score"}]}]}]})",
            "bad.json: /objects/0/components/0/onHit/0/method: 'Score' takes 1 arguments: give it "
            "a constant "
            "\"argument\" or bind a method that fits the event"},
        BadFile{R"({"objects": [{"id": "a"}, {"id": "a"}]})",
                "bad.json: /objects/1/id: the id 'a' is used twice"},
        BadFile{R"({"objects": [{"id": "a", "parent": "#b"}, {"id": "b", "parent": "#a"}]})",
                "bad.json: /objects/1/parent: the parents of 'b' form a cycle"},
        BadFile{R"({"objects": [{"id": "a", "parent": "#a"}]})",
                "bad.json: /objects/0/parent: the parents of 'a' form a cycle"},
        BadFile{
            R"({"objects": [{"id": "a", "transform": {"rotation": [0, 0, 0, 0]}}]})",
            "bad.json: /objects/0/transform/rotation: a rotation cannot be the zero quaternion"},
        BadFile{R"({"objects": [{"id": "a", "transform": {}, "panelTransform": {}}]})",
                "bad.json: /objects/0/panelTransform: an object has one transform"},
        BadFile{R"({"objects": [{"id": "a", "panelTransform": {"size": [1]}}]})",
                "bad.json: /objects/0/panelTransform/size: expected a list of 2 numbers, got a "
                "list of 1"}),
    // Named by the refusal, less the file name every case shares.
    [](const auto& info) {
        // The shared prefix, bad.json with its colon and space, is 10 characters long, so the
        // number has to change if the file name does. GoogleTest does not accept two cases with
        // one name, so each row needs a message that leads to a name of its own.
        return testing_support::NameFromText(std::string_view(info.param.message).substr(10));
    });

TEST_F(SceneFileTest, AnotherTransformKindIsAuthoredUnderItsOwnKeyAndSavedBack) {
    engine::Scene& scene = engine.Scenes().CreateScene("ui");
    engine::SceneReader reader(engine, "ui.json", scene);
    const auto roots = reader.Read(engine::ParseJson(
        R"({"objects": [{"id": "panel", "panelTransform": {"position": [1, 2, 0], "size": [300, 40]}},
                        {"id": "plain", "parent": "#panel", "transform": {"position": [0, 1, 0]}}]})",
        "ui.json"));
    // An ASSERT, because roots[0] is read straight after and must exist.
    ASSERT_EQ(roots.size(), 1u);
    // The cast tells which class the reader created: it yields null for a plain Transform.
    auto* panel = dynamic_cast<PanelTransform*>(&roots[0]->GetTransform());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->size, (engine::Vector2{300, 40}));
    EXPECT_EQ(panel->LocalPosition(), (engine::Vector3{1, 2, 0}));
    EXPECT_EQ(panel->Type()->Name(), "PanelTransform");
    // The child is authored under the ordinary key and gets an ordinary transform, although its
    // parent is a panel.
    engine::SceneObject& plain = roots[0]->ChildAt(0);
    EXPECT_EQ(dynamic_cast<PanelTransform*>(&plain.GetTransform()), nullptr);
    // World position adds the parent's: (1, 2, 0) + (0, 1, 0) = (1, 3, 0).
    EXPECT_EQ(plain.GetTransform().Position(), (engine::Vector3{1, 3, 0}));

    const Json saved = engine::SaveScene(scene);
    EXPECT_EQ(saved["objects"][0]["panelTransform"]["size"], Json::parse("[300, 40]"));
    EXPECT_FALSE(saved["objects"][0].contains("transform"));
    // The position saved is the local one, [0, 1, 0], not the world position checked above, so
    // loading it again does not add the parent twice.
    EXPECT_EQ(saved["objects"][1]["transform"]["position"], Json::parse("[0, 1, 0]"));
}

// A scene whose objects form one chain of parents `levels` long; listed leaf first, so that each
// parent link looks shallow when it is read.
Json Chain(int levels) {
    // Chain(3) lists o2, o1, o0 with the parents #o1, #o0 and null.
    Json objects = Json::array();
    for (int i = levels - 1; i >= 0; --i) {
        Json object = {{"id", "o" + std::to_string(i)}};
        object["parent"] = i == 0 ? Json(nullptr) : Json("#o" + std::to_string(i - 1));
        // A component on every level makes a walk over the chain visit components as well as
        // objects.
        object["components"] = Json::array({Json{{"type", "ContentProbe"}}});
        objects.push_back(std::move(object));
    }
    return Json{{"objects", std::move(objects)}};
}

TEST(ContentLimits, ObjectsHangingTooDeepAreRefusedInEitherFileOrder) {
    engine::Engine engine;
    UseFixtureProject(engine);
    engine::Scene& scene = engine.Scenes().CreateScene("deep");
    const std::string reason =
        "nested too deeply: objects may hang 256 levels deep below their root";
    // One level too many: the limit is 256, so this is 257 objects, o0 to o256. Either way round
    // the refusal names the leaf o256, which stands at index 0 when listed first and at index 256
    // when listed last.
    Json leafFirst = Chain(engine::kMaxHierarchyDepth + 1);
    Json rootFirst = leafFirst;
    // Reversing the list changes the file order and nothing else; the parent links go by id and
    // still describe the same chain.
    std::reverse(rootFirst["objects"].begin(), rootFirst["objects"].end());
    for (const auto& [document, message] :
         {std::pair{leafFirst, "deep.json: /objects/0/parent: " + reason},
          std::pair{rootFirst, "deep.json: /objects/256/parent: " + reason}}) {
        // Each document gets a new reader but the same scene, which has to be empty again after
        // the first refusal.
        engine::SceneReader reader(engine, "deep.json", scene);
        try {
            reader.Read(document);
            ADD_FAILURE() << "accepted";
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_EQ(scene.RootCount(), 0u);
    }
}

TEST(ContentLimits, EveryWalkOfTheDeepestAcceptedHierarchyFitsASmallStack) {
    // A walk that recurses uses stack for each of the 256 levels, so one that takes too much per
    // level shows up here.
    testing_support::OnSmallStack([] {
        engine::Engine engine;
        UseFixtureProject(engine);
        engine::Scene& scene = engine.Scenes().CreateScene("deep");
        engine::SceneReader reader(engine, "deep.json", scene);
        const std::vector<engine::SceneObject*> roots =
            reader.Read(Chain(engine::kMaxHierarchyDepth));
        // Inside the lambda this returns from the lambda alone, before front() is called on an
        // empty list.
        ASSERT_EQ(roots.size(), 1u);
        engine::SceneObject& root = *roots.front();
        // The reader is called directly here, not through LoadScene, so the test unstages the root
        // itself before it ticks.
        engine.GetLifecycle().Unstage(root);
        engine.Tick(0.02f);

        const Json saved = engine::SaveScene(scene);
        EXPECT_EQ(saved["objects"].size(), 256u);
        // Formatting and parsing go as deep as the JSON nests, and the result must equal what was
        // saved.
        EXPECT_EQ(engine::ParseJson(engine::FormatContent(saved), "again.json"), saved);
        // Copies the whole chain next to the first, so the next save counts 256 + 256 = 512
        // objects.
        engine::SceneObject& copy = engine::Instantiate(root);
        engine.Tick(0.02f);
        EXPECT_EQ(engine::SaveScene(scene)["objects"].size(), 512u);
        // The root is switched off and the copy is not, so the two calls below destroy one active
        // and one inactive chain.
        root.SetActive(false);
        engine::DestroyImmediate(copy);
        engine::DestroyImmediate(root);
        EXPECT_EQ(scene.RootCount(), 0u);
    });
}

}  // namespace
}  // namespace content_test
