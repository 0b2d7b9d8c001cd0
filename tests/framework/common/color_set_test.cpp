/*
 * Tests a palette asset that carries colours in both directions. ApplyColorSet() pushes each set's
 * colour into its materials and particle systems and, if the set asks for it, the camera's
 * background; LoadColorsFromFirstAsset() reads one colour back from those targets into the sets.
 * The fixture supplies two materials, a particle system and a camera, and the last test loads a
 * palette from JSON files to check that its links are resolved.
 */
#include "framework/common/color_set.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/content/asset_database.h"
#include "engine/render/camera.h"
#include "support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Material;
using Quillfen::CommonTools::Utils::ColorSet;

class ColorSetTest : public testing_support::EngineTest {
protected:
    Material& wall = engine.Assets().Create<Material>("wall");
    Material& glow = engine.Assets().Create<Material>("glow");
    engine::ParticleSystem& sparks = Create("sparks").AddComponent<engine::ParticleSystem>();
    // No set refers to this camera; the palette has to find the main camera by itself, and this is
    // the only one in the scene.
    engine::Camera& camera = Create("camera").AddComponent<engine::Camera>();

    static ColorSet::MaterialData Entry(Material* material, const char* property = "_BaseColor") {
        ColorSet::MaterialData entry;
        entry.Material = material;
        entry.PropertyName = property;
        return entry;
    }
};

TEST_F(ColorSetTest, ApplyPushesTheColourIntoEveryTarget) {
    ColorSet::Set set;
    set.Color = Color::Green();
    // The null material and the empty particle reference below stand before valid targets, so they
    // have to be skipped without ending the pass. An entry colours only the property it names, so
    // glow gets no "_BaseColor".
    set.MaterialData = {Entry(&wall), Entry(nullptr), Entry(&glow, "_FlickerColor")};
    set.Particles = {engine::Ref<engine::ParticleSystem>(), sparks};
    set.CameraBackground = true;
    ColorSet& colors = engine.Assets().Create<ColorSet>("palette");
    colors.sets = {set};
    colors.ApplyColorSet();
    EXPECT_EQ(wall.GetColor("_BaseColor"), Color::Green());
    EXPECT_EQ(glow.GetColor("_FlickerColor"), Color::Green());
    EXPECT_FALSE(glow.HasColor("_BaseColor"));
    EXPECT_EQ(sparks.main.startColor, Color::Green());
    EXPECT_EQ(camera.backgroundColor, Color::Green());

    colors.sets[0].CameraBackground = false;
    colors.sets[0].Color = Color::Red();
    colors.ApplyColorSet();
    EXPECT_EQ(camera.backgroundColor, Color::Green()) << "only sets that say so reach the camera";
}

TEST_F(ColorSetTest, LoadingTakesTheFirstSourceThereIs) {
    // Every source holds a different colour, so the loaded one tells which source was read. Gray,
    // which each set starts with, means that none was.
    wall.SetColor("_BaseColor", Color::Red());
    sparks.main.startColor = Color::Blue();
    camera.backgroundColor = Color::Yellow();
    struct Case {
        const char* what;
        std::vector<ColorSet::MaterialData> materials;
        bool particles;
        bool cameraBackground;
        Color loaded;
    };
    // The order of precedence is material, particles, camera. An entry without a material must
    // fall through to the next source, just like an empty list.
    const Case cases[] = {
        {"a material first", {Entry(&wall)}, true, true, Color::Red()},
        {"then particles", {}, true, true, Color::Blue()},
        {"a missing material is no source", {Entry(nullptr)}, true, true, Color::Blue()},
        {"then the camera", {}, false, true, Color::Yellow()},
        {"else it stays", {}, false, false, Color::Gray()},
    };
    ColorSet& colors = engine.Assets().Create<ColorSet>("palette");
    for (const Case& c : cases) {
        ColorSet::Set set;
        set.Color = Color::Gray();
        set.MaterialData = c.materials;
        if (c.particles) set.Particles = {sparks};
        set.CameraBackground = c.cameraBackground;
        // Two equal sets show that the colour found is written to every set and not only to the
        // one it came from.
        colors.sets = {set, set};
        colors.LoadColorsFromFirstAsset();
        EXPECT_EQ(colors.sets[0].Color, c.loaded) << c.what;
        EXPECT_EQ(colors.sets[1].Color, c.loaded) << c.what << ": every set";
    }
    engine::DestroyImmediate(camera.Owner());
    colors.sets[0].Color = Color::Gray();
    colors.LoadColorsFromFirstAsset();
    EXPECT_EQ(colors.sets[0].Color, Color::Gray()) << "no main camera: it stays";
}

TEST_F(ColorSetTest, ASetAuthoredInContentLinksItsMaterials) {
    // The process id in the folder's name keeps test runs that overlap from writing into each
    // other's files.
    const fs::path root = fs::temp_directory_path() / ("colors-" + std::to_string(::getpid()));
    fs::create_directories(root / "assets/palettes");
    // The stream is a temporary that closes at the end of its statement, so the file is complete
    // before the asset database reads it.
    std::ofstream(root / "assets/palettes/Lava.json")
        << R"({"type": "Material", "colors": {"_BaseColor": [1, 0, 0, 1]}})";
    std::ofstream(root / "assets/palettes/Night.json") << R"({"type": "ColorSet", "sets": [
        {"Color": "#000080ff", "MaterialData": [{"Material": "asset:palettes/Lava"}],
         "CameraBackground": true}]})";
    engine.Assets().SetContentRoot(root);
    auto& night = dynamic_cast<ColorSet&>(engine.Assets().Load("palettes/Night"));
    // The files are deleted before the checks, so the palette and the material it links to must
    // both be in memory once Load() has returned.
    fs::remove_all(root);
    ASSERT_EQ(night.sets.size(), 1u);
    EXPECT_EQ(night.sets[0].MaterialData[0].PropertyName, "_BaseColor") << "the default property";
    night.ApplyColorSet();
    // "#000080ff" reads as red 0, green 0, blue 0x80 = 128 and alpha 255. Applying it must replace
    // the red that the Lava material was loaded with.
    const Color navy = Color::FromRgba8(0, 0, 128, 255);
    EXPECT_EQ(night.sets[0].MaterialData[0].Material->GetColor("_BaseColor"), navy);
    EXPECT_EQ(camera.backgroundColor, navy);
}

}  // namespace
