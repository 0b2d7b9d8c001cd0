/*
 * Checks how fonts become glyph atlases and how text is laid out from them, from the default font
 * file installed on the machine. Most tests go through the fixture's font; others take the same
 * file as raw bytes, to damage it for the import checks, to pack its glyphs directly with
 * stb_truetype as a second opinion on the atlas size, or to load it again as a separate Font.
 */
#include "engine/render/font.h"

#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/render/render_frame.h"
#include "engine/runtime/engine.h"
#include "support/temp_folder.h"

namespace {

using engine::Font;
using engine::Quad2D;
using engine::Rect;

// A file that cannot be opened gives an empty string. The tests that call this have a fixture
// whose SetUp fails first in that case.
std::string DefaultFontBytes() {
    std::ifstream in(Font::kDefaultFontFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The font with four bytes of its glyph index (the 'loca' table) made to point far past its
// outlines.
std::string WithGlyphPastTheEnd(std::string bytes) {
    // Reads n bytes with the highest first, as TrueType stores its numbers: 01 02 gives 258. The
    // cast keeps bytes from 0x80 up from turning negative where char is signed.
    const auto be = [&](std::size_t at, int n) {
        std::size_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    // The number of tables is in the two bytes at 4. Their records follow from byte 12, 16 bytes
    // each, with the tag first and the table's offset in the file 8 bytes into the record.
    for (std::size_t t = 0; t < be(4, 2); ++t) {
        if (bytes.compare(12 + t * 16, 4, "loca") == 0) {
            const std::size_t loca = be(12 + t * 16 + 8, 4);
            for (int i = 4; i < 8; ++i) bytes[loca + i] = '\xff';
        }
    }
    return bytes;
}

class FontTest : public ::testing::Test {
protected:
    engine::Engine engine;
    // Declared after the engine it is made from, since members are initialised in that order.
    Font* font = Font::Default(engine);

    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests use font without
        // checking it again.
        ASSERT_NE(font, nullptr) << Font::kDefaultFontFile
                                 << " is missing: scripts/setup installs fonts-dejavu-core";
    }
};

TEST_F(FontTest, TextLaysOutFromTheTopLeftOfItsRectangleAndWraps) {
    const engine::FontAtlas* atlas = font->Atlas(20);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(font->Atlas(20), atlas) << "one atlas a size, built once";
    EXPECT_GT(atlas->Ascent(), 0);
    EXPECT_LT(atlas->Descent(), 0);

    const Rect rect{100, 200, 400, 50};
    std::vector<Quad2D> quads;
    atlas->Layout("Hi there", rect, engine::Color::Red(), quads);
    ASSERT_EQ(quads.size(), 7u) << "a quad a visible glyph: none for the space";
    // y grows upwards, so the first line hangs from YMax, which is 250 here. The pixel or two of
    // slack leaves room for glyphs that reach a little past their advance or line.
    for (const Quad2D& q : quads) {
        EXPECT_GE(q.rect.XMin(), rect.XMin() - 2);
        EXPECT_LE(q.rect.XMax(), rect.XMin() + atlas->Measure("Hi there") + 2);
        EXPECT_LE(q.rect.YMax(), rect.YMax() + 1) << "below the top edge";
        EXPECT_GE(q.rect.YMin(), rect.YMax() - atlas->LineHeight() - 1) << "on the first line";
        EXPECT_EQ(q.color, engine::Color::Red());
    }

    // Too narrow for both words: the second goes to the next line, at the left edge.
    quads.clear();
    // Five pixels short of the whole text, so the line has to break, and the space is the only
    // place between words.
    const Rect narrow{100, 200, atlas->Measure("Hi there") - 5, 50};
    atlas->Layout("Hi there", narrow, engine::Color::White(), quads);
    ASSERT_EQ(quads.size(), 7u);
    // H and i are quads 0 and 1 and the space has none, so quad 2 is the t. The two letters keep
    // different gaps on their left, hence the tolerance.
    EXPECT_NEAR(quads[2].rect.XMin(), quads[0].rect.XMin(), 3) << "'t' starts the second line";
    EXPECT_NEAR(quads[0].rect.YMax() - quads[2].rect.YMax(), atlas->LineHeight(), 1);
}

TEST_F(FontTest, CharactersBeyondTheAtlasAndBrokenTextShowAsQuestionMarks) {
    const engine::FontAtlas* atlas = font->Atlas(16);
    const engine::Glyph& question = atlas->Find('?');
    EXPECT_GT(question.advance, 0);
    // The atlas holds 32 to 126 and 160 to 255. The first of these lies above both ranges, the
    // second in the gap between them, and the third does not fit in 16 bits.
    for (char32_t c : {U'\u4e2d', U'\u0080', U'\U0001F600'}) {
        EXPECT_EQ(atlas->Find(c).advance, question.advance);
    }
    EXPECT_NE(atlas->Find(U'é').uv.x, question.uv.x) << "Latin-1 is in the atlas";
    EXPECT_EQ(atlas->Measure("\xC3"), question.advance) << "a cut sequence is one '?'";
    // 0xFF never occurs in UTF-8, so it counts as one broken character and the b after it must
    // survive. The literal is split because the b would otherwise be read as a further hex digit
    // of the escape.
    EXPECT_EQ(atlas->Measure("a\xFF"
                             "b"),
              atlas->Measure("a?b"));
}

TEST_F(FontTest, FontFilesImportAndCutOrForeignOnesAreRefusedNamingTheFile) {
    testing_support::TempFolder content("fonts");
    engine.Assets().SetContentRoot(content.Path());
    const std::string bytes = DefaultFontBytes();
    content.Write("assets/fonts/Body.ttf", bytes);
    auto& body = dynamic_cast<Font&>(engine.Assets().Load("fonts/Body.ttf"));
    EXPECT_NE(body.Atlas(12), nullptr);

    // Each reason is a part of the message looked for. The 40 bytes of header.ttf hold the 12-byte
    // header, one whole 16-byte table record and only 12 bytes of the next.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty.ttf", "", "too short"},
        {"png.ttf", "\x89PNG\r\n\x1a\n0000", "not a TrueType font"},
        {"cut.ttf", bytes.substr(0, bytes.size() / 2), "lies outside the file"},
        {"header.ttf", bytes.substr(0, 40), "table directory is cut short"},
        {"glyphs.ttf", WithGlyphPastTheEnd(bytes), "lies outside its outlines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        content.Write(std::string("assets/fonts/") + c.name, c.bytes);
        try {
            // Load takes the path below the assets folder, whereas the error names the file with
            // that folder in front.
            engine.Assets().Load(std::string("fonts/") + c.name);
            ADD_FAILURE() << "loaded";
        } catch (const engine::ContentError& error) {
            EXPECT_EQ(error.File(), std::string("assets/fonts/") + c.name);
            EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.what();
        }
    }
}

// An atlas is the smallest square of a power of two a side, from 128, that the packer fits
// every glyph into: the sizes it skips without trying must be ones that could not hold them.
TEST_F(FontTest, AtlasesAreTheSmallestSideThatPacksTheirGlyphs) {
    const std::string ttf = DefaultFontBytes();
    const auto packs = [&](int side, int pixelSize) {
        std::vector<unsigned char> coverage(static_cast<std::size_t>(side) * side);
        std::vector<stbtt_packedchar> ascii(95), latin(96);
        stbtt_pack_context pack;
        // A stride of 0 means rows without gaps, and 1 is the pixel of padding between glyphs.
        // Both bear on what fits, so the answer holds for this padding only.
        if (!stbtt_PackBegin(&pack, coverage.data(), side, side, 0, 1, nullptr)) return false;
        stbtt_pack_range ranges[2] = {};
        ranges[0] = {static_cast<float>(pixelSize), 32, nullptr, 95, ascii.data(), 0, 0};
        ranges[1] = {static_cast<float>(pixelSize), 160, nullptr, 96, latin.data(), 0, 0};
        const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
        // Returns 0 as soon as some glyph found no room, which is the answer wanted here. The
        // context is released either way.
        const bool packed = stbtt_PackFontRanges(&pack, data, 0, ranges, 2) != 0;
        stbtt_PackEnd(&pack);
        return packed;
    };
    for (int pixelSize : {8, 24, 48, 96, 160}) {
        const int side = font->Atlas(pixelSize)->Texture().Width();
        EXPECT_TRUE(packs(side, pixelSize)) << pixelSize << " px";
        // At 128 there is no smaller size to choose, so only larger atlases must fail at half
        // their side.
        if (side > 128) {
            EXPECT_FALSE(packs(side / 2, pixelSize)) << pixelSize << " px";
        }
    }
}

TEST_F(FontTest, EnginesShareTheGlyphsOfAFontButEachDrawsFromItsOwnTexture) {
    const std::string ttf = DefaultFontBytes();
    const auto load = [](const std::string& bytes) {
        auto loaded = std::make_unique<Font>();
        EXPECT_TRUE(loaded->LoadFont({bytes.begin(), bytes.end()}));
        return loaded;
    };
    // The same bytes read apart, as each engine of a batch reads the file.
    const std::unique_ptr<Font> other = load(ttf);
    const engine::FontAtlas& mine = *font->Atlas(24);
    const engine::FontAtlas& theirs = *other->Atlas(24);
    EXPECT_NE(&mine.Texture(), &theirs.Texture());
    EXPECT_TRUE(std::ranges::equal(mine.Texture().Pixels(), theirs.Texture().Pixels()));
    EXPECT_EQ(mine.Find('g').uv.XMin(), theirs.Find('g').uv.XMin());
    EXPECT_EQ(mine.Find('g').uv.YMax(), theirs.Find('g').uv.YMax());
    EXPECT_EQ(mine.Measure("Quillfen"), theirs.Measure("Quillfen"));

    // Another font at the same size has glyphs of its own, and so has another size.
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    const std::string bold{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bold.empty()) << "fonts-dejavu-core installs the bold face too";
    // Glyphs shared by pixel size alone would give the bold face the width of the regular one. The
    // line after it checks the other half, one font at two sizes.
    EXPECT_GT(load(bold)->Atlas(24)->Measure("Quillfen"), mine.Measure("Quillfen"));
    EXPECT_GT(font->Atlas(48)->Measure("Quillfen"), mine.Measure("Quillfen"));
}

}  // namespace
