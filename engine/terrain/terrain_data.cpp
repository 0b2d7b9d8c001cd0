/*
 * Keeps a terrain's height grid and turns it into the bytes of a .terrain file and back. The
 * setters and Decode keep heights_ at resolution_ squared entries and bump version_ whenever they
 * store something. Loading runs from the registered importer through Decode, saving from the
 * registered exporter through Encode, so the two must agree on the byte layout.
 */
#include "engine/terrain/terrain_data.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/content/asset_importers.h"
#include "engine/content/registration.h"

namespace engine {
namespace {

// "QFTD", a format version, the resolution, the size, then the heights as 16-bit fractions of
// the height range, all little-endian.
constexpr std::string_view kMagic = "QFTD";
constexpr std::uint32_t kFormat = 1;
constexpr std::size_t kHeaderBytes = 4 + 4 + 4 + 3 * 4;
constexpr float kSteps = 65535.0f;

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
}
// Reads four bytes with no bounds check, so Decode tests the length against kHeaderBytes first.
// Without the cast through unsigned char, a byte 0x80 would widen to 0xffffff80 where char is
// signed.
std::uint32_t GetU32(std::string_view in, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}
void PutFloat(std::string& out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(out, bits);
}
float GetFloat(std::string_view in, std::size_t at) {
    const std::uint32_t bits = GetU32(in, at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

Vector3 Magnitudes(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

}  // namespace

TerrainData::TerrainData(int resolution, Vector3 size) {
    SetHeightmapResolution(resolution);
    SetSize(size);
}

void TerrainData::SetHeightmapResolution(int resolution) {
    resolution_ = std::clamp(resolution, kMinResolution, kMaxResolution);
    heights_.assign(static_cast<std::size_t>(resolution_) * resolution_, 0.0f);
    ++version_;
}

void TerrainData::SetSize(Vector3 size) {
    size_ = Magnitudes(size);
    ++version_;
}

float TerrainData::GetHeight(int column, int row) const {
    if (column < 0 || row < 0 || column >= resolution_ || row >= resolution_) return 0;
    return heights_[static_cast<std::size_t>(row) * resolution_ + column];
}

bool TerrainData::SetHeights(std::span<const float> heights) {
    // An exact count keeps heights_ matched to resolution_, which GetHeight's indexing depends on.
    if (heights.size() != heights_.size()) return false;
    // std::clamp hands a NaN back unchanged, hence the separate test; Encode's rounding needs a
    // number from 0 to 1.
    for (std::size_t i = 0; i < heights.size(); ++i) {
        // A height that is not a number reads as the ground's lowest.
        heights_[i] = std::isnan(heights[i]) ? 0.0f : std::clamp(heights[i], 0.0f, 1.0f);
    }
    ++version_;
    return true;
}

float TerrainData::GetInterpolatedHeight(float x, float z) const {
    const float cells = static_cast<float>(resolution_ - 1);
    // A size of 0 would divide by zero, so that axis reads its first samples. With 3 samples over
    // 10 units, x = 7.5 gives u = 1.5, halfway through cell 1.
    const float u = std::clamp(size_.x > 0 ? x / size_.x * cells : 0.0f, 0.0f, cells);
    const float v = std::clamp(size_.z > 0 ? z / size_.z * cells : 0.0f, 0.0f, cells);
    // At the far edge u equals cells, so the cell is held to the last one and fu becomes 1, which
    // gives the last sample in full.
    const int c = std::min(static_cast<int>(u), resolution_ - 2);
    const int r = std::min(static_cast<int>(v), resolution_ - 2);
    const float fu = u - c, fv = v - r;
    // The cell's two triangles split it from (c, r) to (c + 1, r + 1), as the collider's do.
    const float h00 = GetHeight(c, r), h11 = GetHeight(c + 1, r + 1);
    // Each branch walks from h00 along one edge of its triangle and then the other. On the
    // diagonal, where fu == fv, both reduce to h00 + (h11 - h00) * fu, so the surface has no step
    // there.
    const float h = fu >= fv
                        ? h00 + (GetHeight(c + 1, r) - h00) * fu + (h11 - GetHeight(c + 1, r)) * fv
                        : h00 + (GetHeight(c, r + 1) - h00) * fv + (h11 - GetHeight(c, r + 1)) * fu;
    return h * size_.y;
}

std::string TerrainData::Encode() const {
    std::string out;
    out.reserve(kHeaderBytes + heights_.size() * 2);
    out.append(kMagic);
    PutU32(out, kFormat);
    PutU32(out, static_cast<std::uint32_t>(resolution_));
    PutFloat(out, size_.x);
    PutFloat(out, size_.y);
    PutFloat(out, size_.z);
    for (float h : heights_) {
        // A height of 0.5 becomes 32767.5, rounds to 32768 and is stored as bytes 0x00 0x80;
        // Decode returns about 0.500008, half a step off.
        const auto step = static_cast<std::uint16_t>(std::lround(h * kSteps));
        out.push_back(static_cast<char>(step & 0xffu));
        out.push_back(static_cast<char>(step >> 8));
    }
    return out;
}

// Checks everything before it stores anything, so refused bytes leave the terrain and its version
// as they were.
std::string TerrainData::Decode(std::string_view bytes) {
    if (bytes.size() < kHeaderBytes || bytes.substr(0, 4) != kMagic)
        return "it is not a terrain data file";
    if (const std::uint32_t format = GetU32(bytes, 4); format != kFormat)
        return fmt::format("its format {} is not the {} this program reads", format, kFormat);
    const std::uint32_t resolution = GetU32(bytes, 8);
    if (resolution < kMinResolution || resolution > kMaxResolution)
        return fmt::format("its resolution {} is outside {}..{}", resolution, kMinResolution,
                           kMaxResolution);
    const Vector3 size{GetFloat(bytes, 12), GetFloat(bytes, 16), GetFloat(bytes, 20)};
    // Written as a negated test because comparisons with NaN are false, so a NaN size is refused
    // here too.
    if (!(size.x > 0 && size.z > 0 && size.y >= 0) || !std::isfinite(size.x) ||
        !std::isfinite(size.y) || !std::isfinite(size.z))
        return "its size must be finite, wider and longer than zero, and of no negative height";
    const std::size_t count = static_cast<std::size_t>(resolution) * resolution;
    // The length must match exactly, so trailing bytes are refused as well as missing ones, and
    // the loop below stays inside the text.
    if (bytes.size() != kHeaderBytes + count * 2)
        return fmt::format("it holds {} bytes where a resolution of {} takes {}", bytes.size(),
                           resolution, kHeaderBytes + count * 2);
    resolution_ = static_cast<int>(resolution);
    size_ = size;
    heights_.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto lo = static_cast<unsigned char>(bytes[kHeaderBytes + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[kHeaderBytes + 2 * i + 1]);
        heights_[i] = static_cast<float>(lo | (hi << 8)) / kSteps;
    }
    ++version_;
    return {};
}

namespace {

// The largest terrain file: the largest grid, with its header.
constexpr std::uintmax_t kMaxFileBytes =
    kHeaderBytes + 2ull * TerrainData::kMaxResolution * TerrainData::kMaxResolution;

[[maybe_unused]] const bool kImporter =
    RegisterAssetImporter(".terrain", [](const AssetImport& import) -> std::unique_ptr<Asset> {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(import.file, error);
        if (error) import.Fail("the file cannot be read");
        if (size > kMaxFileBytes) import.Fail("it is larger than any terrain data file");
        std::ifstream in(import.file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        // Stream buffer iterators leave the stream's own flags alone at the end, so this mainly
        // catches a file that failed to open; a short read is refused by Decode's length check.
        if (!in.good() && !in.eof()) import.Fail("the file cannot be read");
        auto data = std::make_unique<TerrainData>();
        if (const std::string refused = data->Decode(bytes); !refused.empty()) import.Fail(refused);
        return data;
    });

[[maybe_unused]] const bool kExporter = RegisterAssetExporter(".terrain", [](const Asset& asset) {
    return dynamic_cast<const TerrainData&>(asset).Encode();
});

}  // namespace

ENGINE_REGISTER_TYPE(TerrainData, "TerrainData") {}

}  // namespace engine
