/*
 * Encodes and decodes the navigation file, a 40-byte header followed by one Detour tile, and
 * registers its importer. Decoding works from the outside in: magic, version, length and checksum,
 * then the tile's own structure. Each check relies on the ones before it, so their order matters.
 * The output is filled in after the last check has passed, and a refusal is thrown with its
 * reason, which the importer reports as a failed import.
 */
#include "engine/nav/nav_mesh_data.h"

#include <DetourNavMesh.h>
#include <fmt/core.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "engine/content/asset_database.h"
#include "engine/content/asset_importers.h"
#include "engine/content/json_file.h"
#include "engine/core/engine_core.h"
#include "engine/nav/fnv_hash.h"

namespace engine {
namespace {

constexpr char kMagic[8] = {'Q', 'F', 'N', 'A', 'V', 'M', 'S', 'H'};
// Offsets: magic 0, version 8, reserved 12, source checksum 16, tile length 24, tile checksum 32,
// tile 40.
constexpr std::size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 8;

// Lowest byte first, whatever the host's byte order: 0x0102 in four bytes becomes 02 01 00 00.
void PutLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The caller makes sure the bytes are there. The cast to unsigned char matters where char is
// signed: a byte of 0xFF would otherwise widen to a value with its upper bits set and spoil the
// rest.
std::uint64_t GetLittle(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return value;
}

std::uint64_t ChecksumOf(const unsigned char* data, std::size_t size) {
    FnvHash hash;
    hash.Bytes(data, size);
    return hash.Value();
}

// Rounds up to a multiple of four: 13 becomes 16, and 16 stays.
constexpr std::size_t Align4(std::size_t size) {
    return (size + 3) & ~std::size_t{3};
}

// Copies the value out, since a position in a byte vector need not be aligned for T. The caller
// checks that the bytes are in range.
template <class T>
T Read(const std::vector<unsigned char>& bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

}  // namespace

std::string EncodeNavMeshFile(std::uint64_t sourceChecksum,
                              const std::vector<unsigned char>& tile) {
    // The size is given because kMagic has no terminating zero.
    std::string out(kMagic, sizeof kMagic);
    PutLittle(out, kNavMeshFormatVersion, 4);
    PutLittle(out, 0, 4);  // reserved
    PutLittle(out, sourceChecksum, 8);
    PutLittle(out, tile.size(), 8);
    // This sum covers the tile alone. The source checksum is stored as given and tells whether the
    // bake still matches its level, not whether the file is intact.
    PutLittle(out, ChecksumOf(tile.data(), tile.size()), 8);
    out.append(reinterpret_cast<const char*>(tile.data()), tile.size());
    return out;
}

void DecodeNavMeshFile(std::string_view bytes, NavMeshData& out) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        throw std::runtime_error("not a navigation file (it does not begin with QFNAVMSH)");
    // Tested after the magic, so a file cut short within its header is called truncated and not
    // foreign.
    if (bytes.size() < kHeaderSize)
        throw std::runtime_error(fmt::format(
            "the navigation file is truncated: {} bytes, shorter than its header", bytes.size()));
    const auto version = static_cast<std::uint32_t>(GetLittle(bytes, 8, 4));
    if (version != kNavMeshFormatVersion)
        throw std::runtime_error(
            fmt::format("the navigation file has format version {}, this build reads version {}",
                        version, kNavMeshFormatVersion));
    const std::uint64_t source = GetLittle(bytes, 16, 8);
    const std::uint64_t length = GetLittle(bytes, 24, 8);
    const std::uint64_t checksum = GetLittle(bytes, 32, 8);
    const std::size_t available = bytes.size() - kHeaderSize;
    // The length is compared with what is left instead of being added to the header size, as a
    // huge value could wrap round in the sum. In a 100-byte file 60 bytes are left: a length of 64
    // is truncated, and one of 50 leaves 10 bytes over.
    if (length > available)
        throw std::runtime_error(fmt::format(
            "the navigation file is truncated: its mesh has {} of {} bytes", available, length));
    if (length < available)
        throw std::runtime_error(fmt::format(
            "the navigation file is corrupt: {} bytes follow its mesh", available - length));
    const auto* tile = reinterpret_cast<const unsigned char*>(bytes.data() + kHeaderSize);
    if (ChecksumOf(tile, length) != checksum)
        throw std::runtime_error("the navigation file is corrupt: its mesh fails its checksum");
    std::vector<unsigned char> read(tile, tile + length);
    if (std::string refused = CheckNavMeshTile(read); !refused.empty())
        throw std::runtime_error("the navigation file is corrupt: " + refused);
    // Assigned last, so a file that is refused leaves out as it was.
    out.sourceChecksum = source;
    out.tile = std::move(read);
}

// Returns an empty string for a tile that passes, or else the reason it is refused. Detour follows
// the counts and indices in a tile without checking them, so they are compared with the tile's
// real size here.
std::string CheckNavMeshTile(const std::vector<unsigned char>& tile) {
    if (tile.size() < sizeof(dtMeshHeader)) return "the mesh is shorter than its header";
    const auto header = Read<dtMeshHeader>(tile, 0);
    if (header.magic != DT_NAVMESH_MAGIC) return "the mesh does not begin with Detour's magic";
    if (header.version != DT_NAVMESH_VERSION)
        return fmt::format("the mesh is of Detour version {}, not {}", header.version,
                           DT_NAVMESH_VERSION);
    const int counts[] = {header.polyCount,       header.vertCount,       header.maxLinkCount,
                          header.detailMeshCount, header.detailVertCount, header.detailTriCount,
                          header.bvNodeCount,     header.offMeshConCount};
    for (int count : counts) {
        // A negative count would become enormous as a size_t; the upper limit, 16,777,216, keeps
        // the 64-bit size sums below from wrapping.
        if (count < 0 || count > (1 << 24)) return "the mesh has a count out of range";
    }
    // One detail mesh for each polygon lets the loop below use the same index for both.
    if (header.offMeshConCount != 0 || header.detailMeshCount != header.polyCount ||
        header.offMeshBase != header.polyCount || header.polyCount == 0)
        return "the mesh's polygons and detail do not match";
    const auto n = [](int count) { return static_cast<std::size_t>(count); };
    // The sections must follow the order in which Detour packs them, each padded to four bytes.
    // Ten vertices, for example, take 120 bytes.
    const std::size_t vertsAt = Align4(sizeof(dtMeshHeader));
    const std::size_t polysAt = vertsAt + Align4(sizeof(float) * 3 * n(header.vertCount));
    const std::size_t linksAt = polysAt + Align4(sizeof(dtPoly) * n(header.polyCount));
    const std::size_t detailAt = linksAt + Align4(sizeof(dtLink) * n(header.maxLinkCount));
    const std::size_t detailVertsAt =
        detailAt + Align4(sizeof(dtPolyDetail) * n(header.detailMeshCount));
    const std::size_t detailTrisAt =
        detailVertsAt + Align4(sizeof(float) * 3 * n(header.detailVertCount));
    const std::size_t bvAt = detailTrisAt + Align4(4 * n(header.detailTriCount));
    const std::size_t end = bvAt + Align4(sizeof(dtBVNode) * n(header.bvNodeCount));
    // With an exact match, an index below its section's count is also within the tile, which the
    // reads below depend on.
    if (end != tile.size())
        return fmt::format("the mesh's counts make {} bytes, it has {}", end, tile.size());
    for (int p = 0; p < header.polyCount; ++p) {
        const auto poly = Read<dtPoly>(tile, polysAt + sizeof(dtPoly) * n(p));
        // The corner count is checked first, as the next loop uses it to index the polygon's fixed
        // arrays.
        if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON ||
            poly.getType() != DT_POLYTYPE_GROUND)
            return fmt::format("polygon {} is malformed", p);
        for (int v = 0; v < poly.vertCount; ++v) {
            // Zero is an edge without a neighbour, and other values are the neighbour's index plus
            // one, hence the test with greater than. Among 5 polygons, 5 means polygon 4 and 6 is
            // refused. With DT_EXT_LINK set the value names a side of the tile instead.
            const int nei = poly.neis[v];
            if (poly.verts[v] >= header.vertCount ||
                (!(nei & DT_EXT_LINK) && nei > header.polyCount))
                return fmt::format("polygon {} points past the mesh", p);
        }
        const auto detail = Read<dtPolyDetail>(tile, detailAt + sizeof(dtPolyDetail) * n(p));
        // Widened before adding, so a large base cannot wrap round in 32 bits and pass.
        if (std::size_t(detail.vertBase) + detail.vertCount > n(header.detailVertCount) ||
            std::size_t(detail.triBase) + detail.triCount > n(header.detailTriCount))
            return fmt::format("the detail of polygon {} points past the mesh", p);
        for (int t = 0; t < detail.triCount; ++t) {
            for (int corner = 0; corner < 3; ++corner) {
                // A detail triangle takes four bytes: three corners, then edge flags. Corners
                // below the polygon's vertex count are its own vertices and the rest are detail
                // vertices, so 4 and 2 of them allow 0 to 5.
                const int index = tile[detailTrisAt + 4 * (n(detail.triBase) + n(t)) + n(corner)];
                if (index >= poly.vertCount + detail.vertCount)
                    return fmt::format("the detail of polygon {} points past the mesh", p);
            }
        }
    }
    for (int b = 0; b < header.bvNodeCount; ++b) {
        const auto node = Read<dtBVNode>(tile, bvAt + sizeof(dtBVNode) * n(b));
        // A leaf holds a polygon index. A negative value is how far to jump when the node's box is
        // missed: node 3 with -4 goes on to node 7, and landing exactly on the node count ends the
        // search.
        if (node.i >= header.polyCount || (node.i < 0 && b - node.i > header.bvNodeCount))
            return "the mesh's bounding-volume tree points past the mesh";
    }
    return {};
}

namespace {

// The constant exists for its initialiser, which registers the importer during static
// initialisation.
[[maybe_unused]] const bool kNavMeshImporter = RegisterAssetImporter(
    std::string(kNavMeshFileExtension), [](const AssetImport& import) -> std::unique_ptr<Asset> {
        // As for every content file, a symlink may not lead out of the content folder.
        const AssetDatabase* assets = import.engine.Services().Get<AssetDatabase>();
        // Without an asset database there is no content root to resolve against, so the import's
        // own path is used.
        const std::filesystem::path file =
            assets ? ContentFile(assets->ContentRoot(), import.displayName) : import.file;
        if (!std::filesystem::is_regular_file(file))
            import.Fail("there is no such navigation file; quillrun tool bake-navmesh makes one");
        std::ifstream in(file, std::ios::binary);
        if (!in) import.Fail("the navigation file cannot be opened");
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        auto data = std::make_unique<NavMeshData>();
        try {
            DecodeNavMeshFile(bytes, *data);
        } catch (const std::runtime_error& refused) {
            import.Fail(refused.what());
        }
        return data;
    });

}  // namespace

}  // namespace engine
