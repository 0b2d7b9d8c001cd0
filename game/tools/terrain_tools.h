#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/animation_curve.h"
#include "engine/math/vector3.h"

namespace engine {
class Material;
class Terrain;
class TerrainData;
class Texture2D;
class Transform;
class VertexPath;
}  // namespace engine

// Paints the whole height map of a terrain from the spline path on its own object: ground
// within half of `width` of the path at `maxHeight`, ground beyond the fall-off at `minHeight`,
// the `fallOff` curve in between; then smooths it with `blurIterations` pairs of box passes and
// writes it back. It also makes a grey preview of the painted heights.
class TerrainHeightMapModifier : public engine::Component {
public:
    engine::Ref<engine::Terrain> terrain;
    float minHeight = -5;
    float maxHeight = 0.5f;
    float width = 20;
    float fallOffWidth = 5;
    engine::AnimationCurve fallOff;
    int blurSize = 4;
    int blurIterations = 4;
    // Run-time, read-only: the preview of the last Paint.
    engine::Ref<engine::Texture2D> previewHeightMap;

    // The editor operation: paint, preview, smooth and write back. A missing terrain, terrain
    // data or spline path, or a blurSize below 1 with iterations to run, is logged as an error
    // and nothing is written.
    void Paint();

    // One smoothing pass over an R x R grid ([row][column]): along each column (the row index)
    // when horizontal, along each row otherwise; a new grid.
    static std::vector<float> Blur(const std::vector<float>& values, int resolution, int blurSize,
                                   bool horizontal);
    static std::vector<float> FastBlur(std::vector<float> values, int resolution, int radius,
                                       int iterations);

    // How the painting finds the path's closest point to a sample: the path's index, or a scan
    // of every segment (benchmarks compare the two).
    using ClosestPoint = engine::Vector3 (engine::VertexPath::*)(engine::Vector3) const;
    // Steps 4 to 5 of Paint for a terrain of `resolution` and `size` placed by `terrainSpace`
    // (world = terrainSpace(local)): the normalised grid, and the preview's grey values when
    // `preview` is given.
    struct PaintInput {
        const engine::VertexPath* path = nullptr;
        float toolHeight = 0;
        float groundHeight = 0;
        int resolution = 0;
        engine::Vector3 size;
        const engine::Transform* terrainSpace = nullptr;
    };
    std::vector<float> PaintHeights(const PaintInput& input, ClosestPoint closest,
                                    std::vector<float>* preview) const;
};

// Copies a terrain's height map into a texture and hands it to a material under
// `materialMapProperty`, each time it is enabled, in the game too; it also saves the height map
// as a PNG file in the player's data folder.
class TerrainHeightMapToMaterial : public engine::Component {
public:
    engine::Ref<engine::Terrain> terrain;
    engine::Ref<engine::Material> material;
    std::string materialMapProperty = "_Map";

    void OnEnable() override;

    // A new texture of the height map, the normalised height in its red channel; null (with an
    // error logged) without a terrain or its data.
    engine::Texture2D* GetTextureFromHeightMap();
    // The texture in grey, alpha included, set on the material.
    void Apply();
    // The height map as a PNG file at `path` inside the data folder ("/heightmap.png"). A path
    // that would lead outside it is refused with an error and nothing is written.
    void Save(std::string path);
};

// Holds the terrain data that the terrain and the terrain collider on its object share, for the
// editor: Refresh takes the terrain's, Assign gives it to both. Both do nothing in the game.
class TerrainDataAssigner : public engine::Component {
public:
    engine::Ref<engine::TerrainData> terrainData;  // read-only

    void OnEnable() override;
    void Assign();
    void Refresh();
};
