#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/math/vector3.h"

namespace engine {

// The ground of a level as a square grid of heights: resolution x resolution samples, each a
// height from 0 to 1 over the terrain's height range (size.y), spread over size.x by size.z world
// units from the terrain object's origin. The grid runs row after row along the terrain's local
// z axis, each row along its x axis, so the height at (column c, row r) is Heights()[r * R + c].
//
// Stored as a small binary file, "assets/<path>.terrain" (Encode): the tools write it back
// after painting, and the importer refuses a file that is not one, or is cut short.
class TerrainData : public Asset {
public:
    static constexpr int kMinResolution = 2;
    static constexpr int kMaxResolution = 4097;

    TerrainData() = default;
    // A flat terrain; the resolution is clamped into kMinResolution..kMaxResolution.
    TerrainData(int resolution, Vector3 size);

    int HeightmapResolution() const { return resolution_; }
    // Changes the resolution, clearing every height to 0 (clamped as above).
    void SetHeightmapResolution(int resolution);
    Vector3 Size() const { return size_; }
    // Negative sizes are taken by their magnitude.
    void SetSize(Vector3 size);

    std::span<const float> Heights() const { return heights_; }
    // The normalised height at a sample; 0 outside the grid.
    float GetHeight(int column, int row) const;
    // Replaces the whole grid; false (and nothing changes) unless it holds R x R heights.
    // Heights are clamped into 0..1, as the file keeps no more.
    bool SetHeights(std::span<const float> heights);
    // The world height above the terrain's origin at a point of its plane (x along size.x, z along
    // size.z), between the samples as the collider's triangles are; the edge value outside.
    float GetInterpolatedHeight(float x, float z) const;

    // Moves on at every change of the heights, the resolution or the size.
    std::uint32_t Version() const { return version_; }

    // The file's bytes, and back; Decode gives the reason it refuses, or an empty text.
    std::string Encode() const;
    std::string Decode(std::string_view bytes);

private:
    int resolution_ = kMinResolution;
    Vector3 size_{1, 1, 1};
    std::vector<float> heights_ = std::vector<float>(kMinResolution * kMinResolution, 0.0f);
    std::uint32_t version_ = 0;
};

}  // namespace engine
