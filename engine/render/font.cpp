#include "engine/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <mutex>
#include <string_view>

#include "engine/content/registration.h"
#include "engine/core/engine_core.h"
#include "engine/core/kept_recent.h"
#include "engine/core/log.h"
#include "engine/render/imported_file.h"
#include "engine/render/render_frame.h"

namespace engine {
namespace {

constexpr char32_t kFirst = 32;  // printable ASCII, then Latin-1's printable half
constexpr char32_t kAsciiEnd = 127;
constexpr char32_t kLatinFirst = 160;
constexpr char32_t kLast = 255;
constexpr std::size_t kGlyphSlots = kLast - kFirst + 1;
constexpr int kLeastPixelSize = 4;
constexpr int kMostPixelSize = 256;
constexpr int kMostAtlasSide = 4096;
constexpr std::size_t kMaxFontFileBytes = std::size_t{64} << 20;

std::uint32_t Be16(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 8) | b[at + 1];
}
std::uint32_t Be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (Be16(b, at) << 16) | Be16(b, at + 2);
}

struct Table {
    std::size_t offset = 0, length = 0;
    bool found = false;
};

// The checks the rasteriser leaves to its caller, on the tables it reads: a file cut short, or
// a table, a glyph or a character map that points outside the file, is refused here rather
// than read past its end. Returns why, or an empty text.
std::string CheckTrueType(std::span<const std::uint8_t> b) {
    if (b.size() < 12) return "the file is too short to be a font";
    const std::uint32_t version = Be32(b, 0);
    if (version != 0x00010000u && version != 0x74727565u)  // 1.0 or 'true'
        return "not a TrueType font (collections and CFF outlines are not supported)";
    const std::size_t tableCount = Be16(b, 4);
    if (12 + tableCount * 16 > b.size()) return "the font's table directory is cut short";
    std::map<std::string, Table> tables;
    for (std::size_t i = 0; i < tableCount; ++i) {
        const std::size_t entry = 12 + i * 16;
        const std::string tag(reinterpret_cast<const char*>(&b[entry]), 4);
        const std::size_t offset = Be32(b, entry + 8), length = Be32(b, entry + 12);
        if (offset > b.size() || length > b.size() - offset)
            return "the font's '" + tag + "' table lies outside the file";
        tables[tag] = {offset, length, true};
    }
    for (const char* needed : {"cmap", "head", "hhea", "hmtx", "loca", "glyf", "maxp"}) {
        if (!tables[needed].found) return std::string("the font has no '") + needed + "' table";
    }
    const Table head = tables["head"], hhea = tables["hhea"], hmtx = tables["hmtx"];
    const Table loca = tables["loca"], glyf = tables["glyf"], maxp = tables["maxp"];
    const Table cmap = tables["cmap"];
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6)
        return "the font's header tables are cut short";
    const std::size_t glyphs = Be16(b, maxp.offset + 4);
    if (Be16(b, hhea.offset + 34) * std::size_t{4} > hmtx.length)
        return "the font's horizontal metrics are cut short";
    const bool longOffsets = Be16(b, head.offset + 50) != 0;
    const std::size_t entrySize = longOffsets ? 4 : 2;
    if ((glyphs + 1) * entrySize > loca.length) return "the font's glyph index is cut short";
    std::size_t previous = 0;
    for (std::size_t g = 0; g <= glyphs; ++g) {
        const std::size_t at = loca.offset + g * entrySize;
        const std::size_t offset = longOffsets ? Be32(b, at) : Be16(b, at) * std::size_t{2};
        if (offset < previous || offset > glyf.length)
            return "glyph " + std::to_string(g) + " of the font lies outside its outlines";
        previous = offset;
    }
    if (cmap.length < 4) return "the font's character map is cut short";
    const std::size_t encodings = Be16(b, cmap.offset + 2);
    if (4 + encodings * 8 > cmap.length) return "the font's character map is cut short";
    for (std::size_t e = 0; e < encodings; ++e) {
        const std::size_t offset = Be32(b, cmap.offset + 4 + e * 8 + 4);
        if (offset + 4 > cmap.length) return "a character map of the font lies outside it";
        const std::size_t at = cmap.offset + offset;
        const std::uint32_t format = Be16(b, at);
        // The formats the rasteriser reads, with the length each declares at its head.
        std::size_t length = 0;
        if (format == 0 || format == 4 || format == 6) {
            length = Be16(b, at + 2);
        } else if (format == 12 || format == 13) {
            if (offset + 8 > cmap.length) return "a character map of the font is cut short";
            length = Be32(b, at + 4);
        } else {
            continue;
        }
        if (length > cmap.length - offset) return "a character map of the font is cut short";
    }
    return {};
}

std::size_t Slot(char32_t c) {
    if (c >= kFirst && c < kAsciiEnd) return c - kFirst;
    if (c >= kLatinFirst && c <= kLast) return c - kFirst;
    return '?' - kFirst;
}

// The next code point of UTF-8 text; an ill-formed sequence gives one U+FFFD for its first byte.
char32_t NextCodepoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int length = lead < 0x80                   ? 1
                 : lead >= 0xC2 && lead < 0xE0 ? 2
                 : lead >= 0xE0 && lead < 0xF0 ? 3
                 : lead >= 0xF0 && lead < 0xF5 ? 4
                                               : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (next & 0x3F);
    }
    const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += static_cast<std::size_t>(length);
    return c;
}

}  // namespace

const Glyph& FontAtlas::Find(char32_t codepoint) const {
    return glyphs_[Slot(codepoint)];
}

float FontAtlas::Measure(std::string_view text) const {
    float width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodepoint(text, i);
        if (c == '\n') break;
        width += Find(c).advance;
    }
    return width;
}

void FontAtlas::Layout(std::string_view text, const Rect& rect, Color color,
                       std::vector<Quad2D>& quads) const {
    float penX = rect.XMin();
    float baseline = rect.YMax() - ascent_;
    const auto newLine = [&] {
        penX = rect.XMin();
        baseline -= LineHeight();
    };
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = NextCodepoint(text, i);
        if (c == '\n') {
            newLine();
            continue;
        }
        if (c == ' ' && penX > rect.XMin()) {
            // Break here when the word after the space would cross the right edge.
            std::size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\n') ++end;
            const float word = Measure(text.substr(i, end - i));
            if (penX + Find(' ').advance + word > rect.XMax()) {
                newLine();
                continue;
            }
        }
        const Glyph& glyph = Find(c);
        if (glyph.right > glyph.left && glyph.top > glyph.bottom) {
            Quad2D quad;
            quad.rect = {penX + glyph.left, baseline + glyph.bottom, glyph.right - glyph.left,
                         glyph.top - glyph.bottom};
            quad.uv = glyph.uv;
            quad.color = color;
            quads.push_back(quad);
        }
        penX += glyph.advance;
    }
}

bool Font::LoadFont(std::vector<std::uint8_t> bytes, std::string* error) {
    std::string refused = CheckTrueType(bytes);
    stbtt_fontinfo info;
    if (refused.empty() && !stbtt_InitFont(&info, bytes.data(), 0))
        refused = "the font's tables cannot be read";
    if (!refused.empty()) {
        if (error) *error = std::move(refused);
        return false;
    }
    hash_ = std::hash<std::string_view>()(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    bytes_ = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    atlases_.clear();
    return true;
}

namespace {

// The area the glyphs take in the atlas, each in the box the packer gives it (its bitmap and a
// pixel of padding): no smaller atlas can hold them.
double GlyphArea(const stbtt_fontinfo& info, float scale) {
    double area = 0;
    const auto add = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c) {
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            stbtt_GetCodepointBitmapBoxSubpixel(&info, static_cast<int>(c), scale, scale, 0, 0,
                                                &x0, &y0, &x1, &y1);
            area += static_cast<double>(x1 - x0 + 1) * (y1 - y0 + 1);
        }
    };
    add(kFirst, kAsciiEnd - 1);
    add(kLatinFirst, kLast);
    return area;
}

}  // namespace

namespace {

// What an atlas is the same for in every engine: the glyphs rasterised at one size, and where
// each lies. Built once, on first use; a thread asking meanwhile waits for it.
class AtlasImage {
public:
    AtlasImage(std::shared_ptr<const std::vector<std::uint8_t>> font, std::size_t hash,
               int pixelSize)
        : font(std::move(font)), hash(hash), pixelSize(pixelSize) {}

    void Build() {
        std::call_once(built_, [this] { Rasterise(); });
    }
    // What it spends of the process's budget, known before it is built: about what its pixels
    // and the font it holds take.
    std::size_t Cost() const {
        const auto size = static_cast<std::size_t>(pixelSize);
        return font->size() + kGlyphSlots * 4 * size * size;
    }

    const std::shared_ptr<const std::vector<std::uint8_t>> font;  // TrueType, accepted
    const std::size_t hash;                                       // of the font's bytes
    const int pixelSize;

    // Once built:
    int side = 0;                    // 0 when the rasteriser could not start
    std::vector<std::uint8_t> rgba;  // rows from the bottom up, white with coverage as alpha
    float ascent = 0, descent = 0, lineGap = 0;
    std::vector<Glyph> glyphs;  // kFirst .. kLast; unknown characters map to '?'

private:
    void Rasterise();
    std::once_flag built_;
};

void AtlasImage::Rasterise() {
    const std::vector<std::uint8_t>& bytes = *font;
    stbtt_fontinfo info;
    stbtt_InitFont(&info, bytes.data(), 0);
    const float scale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(pixelSize));
    std::vector<stbtt_packedchar> ascii(kAsciiEnd - kFirst), latin(kLast - kLatinFirst + 1);
    std::vector<unsigned char> coverage;
    // The smallest side that packs them all, tried from the first that could: a try on a side
    // too small rasterises every glyph that fits before it fails.
    const double area = GlyphArea(info, scale);
    int packedSide = 128;
    while (packedSide < kMostAtlasSide && static_cast<double>(packedSide) * packedSide < area)
        packedSide *= 2;
    for (;; packedSide *= 2) {
        coverage.assign(static_cast<std::size_t>(packedSide) * packedSide, 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, coverage.data(), packedSide, packedSide, 0, 1, nullptr))
            return;
        stbtt_pack_range ranges[2] = {};
        ranges[0].font_size = static_cast<float>(pixelSize);
        ranges[0].first_unicode_codepoint_in_range = static_cast<int>(kFirst);
        ranges[0].num_chars = static_cast<int>(ascii.size());
        ranges[0].chardata_for_range = ascii.data();
        ranges[1].font_size = static_cast<float>(pixelSize);
        ranges[1].first_unicode_codepoint_in_range = static_cast<int>(kLatinFirst);
        ranges[1].num_chars = static_cast<int>(latin.size());
        ranges[1].chardata_for_range = latin.data();
        const bool packed = stbtt_PackFontRanges(&pack, bytes.data(), 0, ranges, 2) != 0;
        stbtt_PackEnd(&pack);
        if (packed) break;
        if (packedSide >= kMostAtlasSide) break;  // what did not fit shows as nothing
    }
    int fontAscent = 0, fontDescent = 0, fontLineGap = 0;
    stbtt_GetFontVMetrics(&info, &fontAscent, &fontDescent, &fontLineGap);
    ascent = std::round(fontAscent * scale);
    descent = std::round(fontDescent * scale);
    lineGap = std::round(fontLineGap * scale);

    // The rasteriser's bitmap runs from the top down; textures from the bottom up.
    rgba.resize(static_cast<std::size_t>(packedSide) * packedSide * 4);
    for (int y = 0; y < packedSide; ++y) {
        for (int x = 0; x < packedSide; ++x) {
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * packedSide + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;  // white, its coverage as alpha
            pixel[3] = coverage[static_cast<std::size_t>(packedSide - 1 - y) * packedSide + x];
        }
    }

    glyphs.resize(kGlyphSlots);
    const float texel = 1.0f / static_cast<float>(packedSide);
    const auto take = [&](const stbtt_packedchar& p, char32_t c) {
        Glyph& g = glyphs[c - kFirst];
        g.uv = {p.x0 * texel, 1.0f - p.y1 * texel, (p.x1 - p.x0) * texel, (p.y1 - p.y0) * texel};
        // Offsets from the pen, y down in the rasteriser, y up here.
        g.left = p.xoff;
        g.right = p.xoff2;
        g.top = -p.yoff;
        g.bottom = -p.yoff2;
        g.advance = p.xadvance;
    };
    for (std::size_t i = 0; i < ascii.size(); ++i)
        take(ascii[i], kFirst + static_cast<char32_t>(i));
    for (std::size_t i = 0; i < latin.size(); ++i)
        take(latin[i], kLatinFirst + static_cast<char32_t>(i));
    // The slots between the two ranges stand for what the atlas lacks.
    for (char32_t c = kAsciiEnd; c < kLatinFirst; ++c) glyphs[c - kFirst] = glyphs['?' - kFirst];
    side = packedSide;
}

// The glyphs of these font bytes at this size, from the process's atlases: the ones asked for
// last stay rasterised, up to some 64 MiB, so that a batch's races and a level loaded again
// rasterise nothing.
std::shared_ptr<const AtlasImage> SharedAtlasImage(
    const std::shared_ptr<const std::vector<std::uint8_t>>& font, std::size_t hash,
    int pixelSize) {
    static KeptRecent<AtlasImage> process(std::size_t{64} << 20);
    const std::shared_ptr<AtlasImage> image = process.Get(
        [&](const AtlasImage& kept) {
            return kept.pixelSize == pixelSize && kept.hash == hash &&
                   (kept.font == font || *kept.font == *font);
        },
        [&] { return std::make_shared<AtlasImage>(font, hash, pixelSize); },
        [](const AtlasImage& kept) { return kept.Cost(); });
    // Outside the cache's lock: other atlases are found or built meanwhile.
    image->Build();
    return image;
}

}  // namespace

const FontAtlas* Font::Atlas(int pixelSize) {
    if (!bytes_) return nullptr;
    pixelSize = std::clamp(pixelSize, kLeastPixelSize, kMostPixelSize);
    auto& atlas = atlases_[pixelSize];
    if (atlas) return atlas.get();
    const std::shared_ptr<const AtlasImage> image = SharedAtlasImage(bytes_, hash_, pixelSize);
    if (image->side == 0) return nullptr;
    // A texture of this engine's own, from the shared glyphs.
    atlas = std::make_unique<FontAtlas>();
    atlas->pixelSize_ = pixelSize;
    atlas->ascent_ = image->ascent;
    atlas->descent_ = image->descent;
    atlas->lineGap_ = image->lineGap;
    atlas->glyphs_ = image->glyphs;
    atlas->texture_ = std::make_unique<Texture2D>();
    atlas->texture_->Reinitialize(image->side, image->side);
    atlas->texture_->SetPixels32(image->rgba);
    atlas->texture_->SetName("font atlas");
    return atlas.get();
}

namespace {

// The engine's default font, loaded on first use.
struct DefaultFont {
    std::unique_ptr<Font> font;
    bool tried = false;
};

}  // namespace

Font* Font::Default(EngineCore& engine) {
    DefaultFont& slot = engine.Services().Emplace<DefaultFont>();
    if (slot.tried) return slot.font.get();
    slot.tried = true;
    // Read in one go: byte by byte through the stream's iterators, the 750 KB file cost more
    // than rasterising an atlas from it.
    std::ifstream in(kDefaultFontFile, std::ios::binary | std::ios::ate);
    std::vector<std::uint8_t> bytes;
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size >= 0 && static_cast<std::size_t>(size) <= kMaxFontFileBytes) {
        bytes.resize(static_cast<std::size_t>(size));
        in.seekg(0);
        in.read(reinterpret_cast<char*>(bytes.data()), size);
    } else {
        in.setstate(std::ios::failbit);
    }
    auto font = std::make_unique<Font>();
    font->SetName("DejaVu Sans");
    std::string error = "it cannot be opened";
    if (!in || !font->LoadFont(std::move(bytes), &error)) {
        Log::Error(std::string("The default font ") + kDefaultFontFile + " cannot be read (" +
                   error + "); text is not drawn. Debian's fonts-dejavu-core installs it.");
        return nullptr;
    }
    slot.font = std::move(font);
    return slot.font.get();
}

namespace {

[[maybe_unused]] const bool kFontImporter =
    RegisterAssetImporter(".ttf", [](const AssetImport& import) -> std::unique_ptr<Asset> {
        auto font = std::make_unique<Font>();
        std::string error;
        if (!font->LoadFont(ReadImportedFile(import, kMaxFontFileBytes), &error))
            import.Fail(error);
        return font;
    });

}  // namespace

ENGINE_REGISTER_TYPE(Font, "Font") {}

}  // namespace engine
