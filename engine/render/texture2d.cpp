/*
 * Holds an image as 8-bit RGBA in one array, bottom row first, and converts it from image files
 * and to PNG through the stb libraries. Reinitialize and LoadImage set the size and the array
 * together, which keeps its length at width × height × 4; the pixel methods index by that. A write
 * that is accepted raises version_, and a refused one leaves pixels and version alone. The
 * importer at the end makes textures of .png assets through LoadImage.
 */
#include "engine/render/texture2d.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/content/registration.h"
#include "engine/render/imported_file.h"

namespace engine {
namespace {

// Clamped before scaling, so 1.7 gives 255 instead of overflowing the byte; rounded to nearest, so
// 0.5 (127.5) gives 128.
std::uint8_t ToByte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// A PNG of the largest size, uncompressed, with room for its chunks.
constexpr std::size_t kMaxImageFileBytes =
    std::size_t{Texture2D::kMaxSize} * Texture2D::kMaxSize * 4 + (1 << 20);

}  // namespace

Texture2D::Texture2D(int width, int height, Color fill) {
    if (!Reinitialize(width, height)) return;
    const std::uint8_t rgba[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], rgba, 4);
}

bool Texture2D::Reinitialize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) return false;
    width_ = width;
    height_ = height;
    // Wipes the old pixels to transparent black even when the size is unchanged. The sides are
    // widened before multiplying, so the product is not computed in int.
    pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    ++version_;
    return true;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    // Row y counts from the bottom. In a texture 4 wide, pixel (1, 2) starts at byte (2 * 4 + 1) *
    // 4 = 36.
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return Color::FromRgba8(p[0], p[1], p[2], p[3]);
}

void Texture2D::SetPixel(int x, int y, Color color) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
    ++version_;
}

bool Texture2D::SetPixels(std::span<const Color> colors) {
    // The whole texture or nothing: a 2 × 2 texture takes exactly 4 colours, 16 bytes.
    if (colors.size() * 4 != pixels_.size()) return false;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        pixels_[i * 4 + 0] = ToByte(colors[i].r);
        pixels_[i * 4 + 1] = ToByte(colors[i].g);
        pixels_[i * 4 + 2] = ToByte(colors[i].b);
        pixels_[i * 4 + 3] = ToByte(colors[i].a);
    }
    ++version_;
    return true;
}

bool Texture2D::SetPixels32(std::span<const std::uint8_t> rgba) {
    if (rgba.size() != pixels_.size()) return false;
    std::copy(rgba.begin(), rgba.end(), pixels_.begin());
    ++version_;
    return true;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    // stb_image takes the length as an int, so a longer buffer could not be passed on intact.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return fail("the image file is too large");
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // The size first: a header that claims a huge image is refused before anything is
    // allocated for it.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels))
        return fail(std::string("not an image: ") + stbi_failure_reason());
    if (width < 1 || height < 1 || width > kMaxSize || height > kMaxSize) {
        return fail("the image is " + std::to_string(width) + " × " + std::to_string(height) +
                    " pixels; a texture is at most " + std::to_string(kMaxSize) + " a side");
    }
    // The final 4 asks for RGBA whatever the file holds, so every pixel is four bytes below;
    // `channels` still reports the file's own count. The deleter frees the buffer on each way out.
    std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4),
        stbi_image_free);
    if (!decoded) return fail(std::string("the image cannot be decoded: ") + stbi_failure_reason());
    // The members change only from here on, after decoding has succeeded, so a failed load keeps
    // the previous image.
    width_ = width;
    height_ = height;
    pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Image files store the top row first; textures keep the bottom row first.
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // With height 3, file row 0 lands in row 2, row 1 stays and row 2 lands in row 0.
    for (int y = 0; y < height; ++y) {
        std::memcpy(&pixels_[static_cast<std::size_t>(height - 1 - y) * row],
                    decoded.get() + static_cast<std::size_t>(y) * row, row);
    }
    ++version_;
    return true;
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<std::uint8_t> png;
    if (pixels_.empty()) return png;
    // Signed, because it is passed negated to walk from the top row down through memory.
    const int stride = width_ * 4;
    // The last row in memory is the top of the image: write it first, stepping back.
    const std::uint8_t* top = pixels_.data() + static_cast<std::size_t>(height_ - 1) * stride;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<std::uint8_t>*>(context);
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            // Appends, so the result is right however many pieces the writer delivers; if encoding
            // fails, `png` stays empty.
            out->insert(out->end(), bytes, bytes + size);
        },
        &png, width_, height_, 4, top, -stride);
    return png;
}

namespace {

// The constant exists for its initialiser, which registers the importer during static
// initialisation; nothing reads its value.
[[maybe_unused]] const bool kPngImporter =
    RegisterAssetImporter(".png", [](const AssetImport& import) -> std::unique_ptr<Asset> {
        const std::vector<std::uint8_t> bytes = ReadImportedFile(import, kMaxImageFileBytes);
        auto texture = std::make_unique<Texture2D>();
        std::string error;
        if (!texture->LoadImage(bytes, &error)) import.Fail(error);
        return texture;
    });

}  // namespace

ENGINE_REGISTER_TYPE(Texture2D, "Texture2D") {}

}  // namespace engine
