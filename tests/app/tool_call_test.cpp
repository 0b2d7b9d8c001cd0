/*
 * Calls editor operations on components of a scene by way of the command's own entry point, on a
 * full copy of the shipped content. A request built by Options goes through the fixture's Call,
 * which points it at the copy and empties both streams, so after a call they hold that call's text
 * alone. The tests then compare files on disk with what they held before: a saving call must leave
 * the expected scene, mesh or terrain, and a refused, failed or unsaved one must leave the scene
 * as it was.
 */
#include "app/tool_call.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app/play.h"
#include "app/tool_new_terrain.h"
#include "app/tool_validate.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using testing_support::ReadFile;

// The arguments are the operation's own, in order; the sets are texts such as "width=14" that give
// a field of the target component a value. Saving is not turned on here, so a test that wants
// files written sets it itself.
quillrun::CallOptions Options(std::string scene, std::string target, std::string operation,
                              std::vector<std::string> arguments = {},
                              std::vector<std::string> sets = {}) {
    quillrun::CallOptions options;
    options.scene = std::move(scene);
    options.target = std::move(target);
    options.operation = std::move(operation);
    options.arguments = std::move(arguments);
    options.sets = std::move(sets);
    return options;
}

class ToolCall : public ::testing::Test {
protected:
    testing_support::TempFolder copy{"quillfen-call"};
    void SetUp() override {
        fs::copy(QUILLFEN_CONTENT_DIR, copy.Path(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    // The options are taken by value, so the content folder is set on a private copy and a caller
    // can change its own options and call again.
    int Call(quillrun::CallOptions options) {
        options.contentDir = copy.Path();
        out.str("");
        errors.str("");
        return quillrun::RunToolCall(options, out, errors);
    }
    std::ostringstream out, errors;
};

TEST_F(ToolCall, RunsAnEditorOperationAndSavesTheSceneWithWhatItMade) {
    quillrun::CallOptions options =
        Options("race", "#track/PathMeshMaker", "Make", {}, {"width=14"});
    options.save = true;
    ASSERT_EQ(Call(options), 0) << errors.str();
    EXPECT_NE(out.str().find("saved assets/meshes/race/track.glb"), std::string::npos) << out.str();
    const std::string scene = ReadFile(copy / "scenes/race.json");
    EXPECT_NE(scene.find("\"sharedMesh\": \"asset:meshes/race/track.glb#meshes/Track\""),
              std::string::npos);
    // The value set for the call is stored in the scene as well, so the authored width agrees with
    // the mesh that was made from it.
    EXPECT_NE(scene.find("\"width\": 14"), std::string::npos);
    // Objects it left alone keep their authored text: the camera's turn is still in degrees.
    EXPECT_NE(scene.find("\"euler\": [20, 0, 0]"), std::string::npos);
    std::ostringstream validateOut, validateErrors;
    EXPECT_EQ(quillrun::RunValidate(copy.Path(), validateOut, validateErrors), 0)
        << validateErrors.str();
}

TEST_F(ToolCall, WithoutSaveItWritesNothing) {
    const std::string before = ReadFile(copy / "scenes/race.json");
    const std::string mesh = ReadFile(copy / "assets/meshes/race/track.glb");
    // The width is changed here too, so that a call which saved by mistake would have something
    // different to write.
    ASSERT_EQ(Call(Options("race", "#track/PathMeshMaker", "Make", {}, {"width=14"})), 0)
        << errors.str();
    EXPECT_EQ(ReadFile(copy / "scenes/race.json"), before);
    EXPECT_EQ(ReadFile(copy / "assets/meshes/race/track.glb"), mesh);
}

// The race's terrain and spawned runners, made again by the commands the README gives, from a
// scene that has neither: the same files as the built-in content, which validates and races.
TEST_F(ToolCall, TheRaceRebuiltFromItsPathsByTheReadmesCommandsIsTheBuiltInOne) {
    // Both files are read before anything is taken away; they are what the rebuilt content is
    // measured against.
    const std::string scene = ReadFile(copy / "scenes/race.json");
    const std::string terrain = ReadFile(copy / "assets/terrain/race.terrain");
    fs::remove(copy / "assets/terrain/race.terrain");
    nlohmann::ordered_json document = nlohmann::ordered_json::parse(scene);
    // Every object below the spawner goes: the spawned runners and their models.
    std::set<std::string> spawned{"computer-runners"};
    // An object may be listed before its parent, so one pass is not enough. If a model stands
    // before its runner, the first pass adds the runner and the second the model. Only a new id
    // asks for another pass, so the loop ends once a pass finds none.
    for (bool more = true; more;) {
        more = false;
        for (const auto& object : document["objects"]) {
            // An object without a parent key gives null here, which is not a string, so it is
            // passed over like one whose parent is written as null.
            const auto parent = object.value("parent", nlohmann::ordered_json());
            // A parent is written as a link, so the leading '#' is dropped: "#computer-runners" is
            // looked up as "computer-runners".
            if (parent.is_string() && spawned.contains(parent.get<std::string>().substr(1)) &&
                spawned.insert(object["id"].get<std::string>()).second)
                more = true;
        }
    }
    nlohmann::ordered_json kept = nlohmann::ordered_json::array();
    for (const auto& object : document["objects"]) {
        const std::string id = object["id"].get<std::string>();
        // The spawner's id is in the set only to start the search; the object itself stays,
        // because Spawn is called on it below.
        if (id == "computer-runners" || !spawned.contains(id)) kept.push_back(object);
    }
    document["objects"] = kept;
    { std::ofstream(copy / "scenes/race.json") << document.dump(2); }
    ASSERT_NE(ReadFile(copy / "scenes/race.json").size(), scene.size());

    // These arguments have to agree with those behind the shipped terrain, since the painted file
    // must equal it byte for byte.
    ASSERT_EQ(
        quillrun::RunNewTerrain(copy.Path(), "terrain/race", 257, {320, 10, 260}, out, errors), 0)
        << errors.str();
    for (const auto& [target, operation] : {std::pair{"#track/PathMeshMaker", "Make"},
                                            {"#track/TerrainHeightMapModifier", "Paint"},
                                            {"#computer-runners/AISpawner", "Spawn"}}) {
        quillrun::CallOptions options = Options("race", target, operation);
        // Each step saves, so the next call finds the result of the one before in the content
        // folder.
        options.save = true;
        ASSERT_EQ(Call(options), 0) << target << ": " << errors.str();
    }
    EXPECT_EQ(ReadFile(copy / "assets/terrain/race.terrain"), terrain);
    // The same objects, made ones following the others: a scene's order of objects means nothing.
    const auto byId = [](const std::string& text) {
        // Keyed by id, the objects compare equal in whatever order the files list them, while a
        // missing, extra or changed object still makes the maps differ.
        std::map<std::string, nlohmann::ordered_json> objects;
        const nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(text);
        for (const auto& object : parsed["objects"])
            objects[object["id"].get<std::string>()] = object;
        return objects;
    };
    EXPECT_EQ(byId(ReadFile(copy / "scenes/race.json")), byId(scene));

    std::ostringstream validateOut, validateErrors;
    EXPECT_EQ(quillrun::RunValidate(copy.Path(), validateOut, validateErrors), 0)
        << validateErrors.str();
    quillrun::PlayOptions play;
    // Without this the race would not be played from the rebuilt copy.
    play.contentDir = copy.Path().string();
    play.scene = "race";
    play.quiet = true;
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(quillrun::RunPlay(play), 0);
    const std::string result = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(result.find("the player finished in"), std::string::npos) << result;
}

// An operation that takes an argument, and one whose error is logged: exit 1, nothing saved.
TEST_F(ToolCall, PassesTheOperationsArgumentsAndSavesNothingWhenItLogsAnError) {
    nlohmann::ordered_json document =
        nlohmann::ordered_json::parse(ReadFile(copy / "scenes/race.json"));
    // Gives the scene a component whose Save operation takes one argument, the file to write.
    document["objects"].push_back(nlohmann::ordered_json::parse(R"({
        "id": "heights", "name": "Heights", "parent": null, "transform": {},
        "components": [{"type": "TerrainHeightMapToMaterial", "terrain": "#terrain/Terrain",
                        "material": "asset:materials/Terrain"}]})"));
    { std::ofstream(copy / "scenes/race.json") << document.dump(2); }
    // Read back after the object was added, so the comparison at the end is with the scene the
    // calls really start from.
    const std::string scene = ReadFile(copy / "scenes/race.json");
    testing_support::TempFolder data("quillfen-call-data");
    const char* given = std::getenv("QUILLFEN_DATA_DIR");
    // The old value is copied before setenv, which may invalidate the text that given points to;
    // after that given is only tested for null.
    const std::string before = given ? given : "";
    ::setenv("QUILLFEN_DATA_DIR", data.Path().c_str(), 1);
    quillrun::CallOptions options =
        Options("race", "#heights/TerrainHeightMapToMaterial", "Save", {"/maps/race.png"});
    options.save = true;
    EXPECT_EQ(Call(options), 0) << errors.str();
    // The leading slash of the argument does not mean the root of the disk: the path is taken from
    // the data folder.
    EXPECT_TRUE(fs::exists(data / "maps/race.png"));
    // One step up from the data folder is outside it. Saving is still on, so only the logged error
    // keeps the scene from being saved.
    options.arguments = {"/../race.png"};
    EXPECT_EQ(Call(options), 1);
    EXPECT_NE(errors.str().find("does not name a file inside the data folder"), std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find("TerrainHeightMapToMaterial.Save failed; nothing was saved"),
              std::string::npos);
    // The text predates both calls. The first one succeeded with saving on, yet the scene is
    // unchanged, because what it made is an image in the data folder.
    EXPECT_EQ(ReadFile(copy / "scenes/race.json"), scene);
    // The checks since the variable was changed are all EXPECT, which carry on after a failure; an
    // ASSERT would return before this restore and leave the variable set for later tests.
    if (given) {
        ::setenv("QUILLFEN_DATA_DIR", before.c_str(), 1);
    } else {
        ::unsetenv("QUILLFEN_DATA_DIR");
    }
}

struct Refusal {
    quillrun::CallOptions options;
    int code;
    // Looked for as a part of the message, so a case can stop before a long list of names.
    std::string error;
};

// Adding only the parameter interface to the plain fixture leaves ToolCall usable for the tests
// without parameters.
class ToolCallRefuses : public ToolCall, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ToolCallRefuses, WhatDoesNotExistSayingWhatDoesAndSavesNothing) {
    const std::string before = ReadFile(copy / "scenes/race.json");
    quillrun::CallOptions options = GetParam().options;
    // Saving is on for each case, so the unchanged scene shows that the refusal prevented the
    // write and not a missing option.
    options.save = true;
    EXPECT_EQ(Call(options), GetParam().code);
    EXPECT_NE(errors.str().find(GetParam().error), std::string::npos) << errors.str();
    EXPECT_EQ(ReadFile(copy / "scenes/race.json"), before);
}

// Code 2 means the request itself is wrong: a name that does not exist, a malformed target, a
// wrong number of arguments or a field that cannot be set. Code 1, in the last case, means the
// request was understood but the value fails the scene's own checks. The options name no content
// folder here, as the copies do not exist yet; Call fills it in.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToolCallRefuses,
    ::testing::Values(
        Refusal{Options("nowhere", "#track/PathMeshMaker", "Make"), 2,
                "the project has no scene named 'nowhere'"},
        Refusal{Options("race", "track/PathMeshMaker", "Make"), 2,
                "write '#<object id>/<component type>'"},
        Refusal{Options("race", "#nothing/PathMeshMaker", "Make"), 2,
                "scenes/race.json has no object '#nothing'; its objects are "},
        Refusal{Options("race", "#track/Booster", "Make"), 2,
                "object '#track' has no Booster component; its components are PathCreator, "},
        Refusal{Options("race", "#track/PathMeshMaker", "Width"), 2,
                "PathMeshMaker has no editor operation 'Width'; its operations are Make"},
        Refusal{Options("race", "#track/PathMeshMaker", "Make", {"1"}), 2,
                "PathMeshMaker.Make takes 0 arguments (), not 1"},
        Refusal{Options("race", "#track/PathMeshMaker", "Make", {}, {"depth=3"}), 2,
                "PathMeshMaker has no field 'depth'; its fields are levelOfDetail, "},
        Refusal{Options("race", "#track/SplinePredictionTool", "OnDrawGizmos", {}, {}), 2,
                "SplinePredictionTool has no editor operation 'OnDrawGizmos'; its operations are "
                "none"},
        Refusal{Options("race", "#track/TerrainHeightMapModifier", "Paint", {},
                        {"previewHeightMap=null"}),
                2,
                "TerrainHeightMapModifier.previewHeightMap is read-only: it is computed, not set"},
        Refusal{Options("race", "#terrain/TerrainDataAssigner", "Assign", {},
                        {"terrainData=\"asset:terrain/race.terrain\""}),
                2, "TerrainDataAssigner.terrainData is read-only"},
        // The scene reader checks a value set from the command line as any authored one.
        Refusal{Options("race", "#track/PathMeshMaker", "Make", {}, {"width=-1"}), 1,
                "scenes/race.json"}));

}  // namespace
