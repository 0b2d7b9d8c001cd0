/*
 * Runs materials through a real engine and real files. The fixture points the asset database at a
 * temporary folder, and each test writes JSON there and loads it by a path without the root, the
 * assets folder or the extension. One test follows colours from the file into memory, through
 * edits and back to JSON, then into a clone. The other expects loading to throw on a colour it
 * cannot read.
 */
#include "engine/render/material.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/runtime/engine.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Material;

class MaterialTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // The process id keeps test processes that run side by side out of each other's folders. Tests
    // within one process reuse the name, so the destructor empties it for the next.
    fs::path root = fs::temp_directory_path() / ("materials-" + std::to_string(::getpid()));

    MaterialTest() {
        fs::create_directories(root / "assets/materials");
        engine.Assets().SetContentRoot(root);
    }
    ~MaterialTest() override { fs::remove_all(root); }

    void Write(const char* name, const char* text) {
        std::ofstream(root / "assets/materials" / name) << text;
    }
};

TEST_F(MaterialTest, NamedColoursLoadChangeAndSaveBack) {
    Write(
        "Lava.json",
        R"({"type": "Material", "colors": {"_BaseColor": [1, 0, 0, 1], "_FlickerColor": "#00ff00ff"}})");
    auto& lava = dynamic_cast<Material&>(engine.Assets().Load("materials/Lava"));
    EXPECT_EQ(lava.GetColor(Material::kBaseColor), Color::Red());
    EXPECT_EQ(lava.GetColor("_FlickerColor"), Color::Green());
    EXPECT_FALSE(lava.HasColor("_Map"));
    EXPECT_EQ(lava.GetColor("_Map"), Color::Clear()) << "a property it lacks reads as clear";

    lava.SetColor("_FlickerColor", Color::Blue());
    lava.SetColor("_Map", Color::White());  // a new property joins the end
    // The dump is compared as text, so key order and spelling count: the colour read from a hex
    // string must come out as an array.
    const engine::Json saved = engine::SaveAsset(engine, lava);
    EXPECT_EQ(saved["colors"].dump(),
              R"({"_BaseColor":[1,0,0,1],"_FlickerColor":[0,0,1,1],"_Map":[1,1,1,1]})");

    Material& copy = engine.Assets().Clone(lava);
    copy.SetColor(Material::kBaseColor, Color::Black());
    EXPECT_EQ(lava.GetColor(Material::kBaseColor), Color::Red()) << "the clone is its own";
}

TEST_F(MaterialTest, ABadColourIsRefusedWithItsPath) {
    Write("Bad.json", R"({"type": "Material", "colors": {"_BaseColor": "red"}})");
    try {
        engine.Assets().Load("materials/Bad");
        // Reached only if Load returns. An exception of another type is not caught below and fails
        // the test too.
        FAIL() << "accepted";
    } catch (const engine::ContentError& error) {
        EXPECT_NE(std::string(error.what()).find("assets/materials/Bad.json: /colors/_BaseColor: "),
                  std::string::npos)
            << error.what();
    }
}

}  // namespace
