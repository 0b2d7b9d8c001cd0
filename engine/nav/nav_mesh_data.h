#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

// A baked navigation mesh: one Detour tile, and the checksum of the geometry and settings it was
// built from (NavSourceChecksum), by which a level tells whether it is still its own.
class NavMeshData : public Asset {
public:
    std::uint64_t sourceChecksum = 0;
    std::vector<unsigned char> tile;
};

// The navigation file: a header of the magic "QFNAVMSH", the format version, the source
// checksum, the length of the tile and a checksum of its bytes (all little-endian), then the
// tile. Files end in ".navmesh" and load through the asset database.
inline constexpr std::string_view kNavMeshFileExtension = ".navmesh";
inline constexpr std::uint32_t kNavMeshFormatVersion = 1;

std::string EncodeNavMeshFile(std::uint64_t sourceChecksum, const std::vector<unsigned char>& tile);
// Reads a navigation file's bytes into `out`; throws std::runtime_error saying what is wrong
// with the file (not one, another version, truncated, corrupt) and changes nothing then.
void DecodeNavMeshFile(std::string_view bytes, NavMeshData& out);

// Why a Detour tile cannot be used (its counts and indices do not fit its bytes), or an empty
// text: Detour trusts its data, so nothing read from a file reaches it unchecked.
std::string CheckNavMeshTile(const std::vector<unsigned char>& tile);

}  // namespace engine
