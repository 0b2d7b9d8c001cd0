/*
 * Exercises textures both through files and directly in memory. The fixture gives the engine a
 * temporary content folder; tests write PNG bytes into it, encoded by the texture class itself,
 * and load them back by path. The tests pin down the row order, the link from a material to its
 * texture, the reasons given for broken images, and the rule that a refused change leaves pixels
 * and size alone.
 */
#include "engine/render/texture2d.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/render/material.h"
#include "engine/runtime/engine.h"
#include "support/temp_folder.h"

namespace {

using engine::Color;
using engine::Texture2D;

// Building from the iterator pair keeps the zero bytes that a PNG contains; a conversion from a C
// string would stop at the first one.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// A PNG of 3 × 2 pixels, its bottom-left pixel red and its top-right one blue.
std::string MarkedPng() {
    // Width and height differ and the two marked corners have different colours, so swapped sides
    // or an image flipped either way would show up in the pixel checks.
    Texture2D image(3, 2, Color::White());
    image.SetPixel(0, 0, Color::Red());
    image.SetPixel(2, 1, Color::Blue());
    return Bytes(image.EncodeToPNG());
}

class TextureTest : public ::testing::Test {
protected:
    engine::Engine engine;
    testing_support::TempFolder content{"textures"};

    TextureTest() { engine.Assets().SetContentRoot(content.Path()); }
};

TEST_F(TextureTest, PngFilesImportBottomRowFirstAndEncodeBack) {
    content.Write("assets/textures/marked.png", MarkedPng());
    auto& loaded = dynamic_cast<Texture2D&>(engine.Assets().Load("textures/marked.png"));
    EXPECT_EQ(loaded.Name(), "marked");
    ASSERT_EQ(loaded.Width(), 3);
    ASSERT_EQ(loaded.Height(), 2);
    EXPECT_EQ(loaded.GetPixel(0, 0), Color::Red()) << "(0, 0) is the bottom-left corner";
    EXPECT_EQ(loaded.GetPixel(2, 1), Color::Blue());
    EXPECT_EQ(loaded.GetPixel(1, 1), Color::White());
    EXPECT_EQ(loaded.GetPixel(3, 0), Color::Clear()) << "outside the image";

    // A material links it as its base map, and saves the link back.
    content.Write("assets/materials/Skin.json",
                  R"({"type": "Material", "textures": {"_BaseMap": "asset:textures/marked.png"}})");
    auto& skin = dynamic_cast<engine::Material&>(engine.Assets().Load("materials/Skin"));
    // Comparing addresses shows that the link resolves to the texture already loaded, not to a
    // second copy.
    EXPECT_EQ(skin.GetTexture(engine::Material::kBaseMap), &loaded);
    EXPECT_EQ(skin.GetTexture("_Map"), nullptr);
    EXPECT_EQ(engine::SaveAsset(engine, skin)["textures"].dump(),
              R"({"_BaseMap":"asset:textures/marked.png"})");
}

TEST_F(TextureTest, ABrokenImageIsRefusedNamingItsFile) {
    const std::string png = MarkedPng();
    // A header claiming more pixels than a texture may have, before any is decoded.
    std::string huge = png;
    // In a PNG the width is a big-endian number in bytes 16 to 19, so a 1 in byte 17 adds 65,536
    // to the 3 already there: 65,539. The header's checksum is left as it was, yet the size must
    // be the reason reported.
    huge[17] = '\x01';  // a width of 65,536 and some
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.png", "", "not an image"},
        {"text.png", "just some words", "not an image"},
        {"cut.png", png.substr(0, png.size() / 2), "cannot be decoded"},
        {"huge.png", huge, "a texture is at most 8192 a side"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content.Write(std::string("assets/textures/") + c.name, c.bytes);
        const std::string path = std::string("textures/") + c.name;
        try {
            engine.Assets().Load(path);
            // Unlike FAIL, this records the failure and lets the remaining cases run.
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(error.File(), "assets/" + path);
            EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.what();
        }
        EXPECT_EQ(engine.Assets().Find(path), nullptr) << "nothing half-loaded stays";
    }
}

TEST(Texture2DTest, PixelsChangeOnlyWithinTheImageAndBumpTheVersion) {
    Texture2D texture(2, 2);
    EXPECT_EQ(texture.GetPixel(1, 1), Color::Black());
    const auto version = texture.Version();
    texture.SetPixel(5, 5, Color::Red());
    // A write outside the image is ignored, so there is no new version.
    EXPECT_EQ(texture.Version(), version);
    EXPECT_FALSE(texture.SetPixels(std::vector<Color>(3, Color::Red()))) << "one a pixel";
    EXPECT_TRUE(texture.SetPixels(std::vector<Color>(4, Color::Green())));
    EXPECT_EQ(texture.GetPixel(0, 1), Color::Green());
    EXPECT_GT(texture.Version(), version);
    // Four pixels of four bytes for the 2 by 2 image, starting at (0, 0). Cutting it to 12 bytes
    // below leaves one pixel short.
    const std::vector<std::uint8_t> bytes{255, 0, 0, 255, 0, 0, 255, 128, 0, 0, 0, 0, 9, 9, 9, 9};
    EXPECT_FALSE(texture.SetPixels32(std::span(bytes).first(12))) << "four bytes a pixel";
    EXPECT_EQ(texture.GetPixel(0, 1), Color::Green()) << "a refused image changes nothing";
    const auto before32 = texture.Version();
    EXPECT_TRUE(texture.SetPixels32(bytes));
    EXPECT_EQ(texture.GetPixel(0, 0), Color::Red());
    // Compared as raw bytes, so the half-transparent and fully transparent pixels must also be
    // stored unchanged.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), texture.Pixels().begin()));
    EXPECT_GT(texture.Version(), before32);
    EXPECT_FALSE(texture.Reinitialize(0, 4));
    // One side over the limit is enough for a refusal, however small the other.
    EXPECT_FALSE(texture.Reinitialize(Texture2D::kMaxSize + 1, 1));
    EXPECT_EQ(texture.Width(), 2) << "a refused size leaves the texture as it was";
}

}  // namespace
