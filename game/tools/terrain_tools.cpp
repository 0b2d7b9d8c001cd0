/*
 * Shapes a terrain along a spline path and carries terrain heights over to textures. Painting
 * gives each height sample a value by its distance from the path, keeps a grey preview as a
 * texture, then blurs the samples and writes them to the terrain data. A second component turns
 * the terrain's height map into a texture, either for a material or for a PNG file in the data
 * folder. A third copies the terrain data reference between itself and the terrain components, in
 * the editor only. Textures are created through the engine's assets, so the code here also
 * releases those it has replaced or finished with.
 */
#include "game/tools/terrain_tools.h"

#include <fmt/core.h>

#include <algorithm>
#include <filesystem>

#include "engine/content/asset_database.h"
#include "engine/content/json_file.h"
#include "engine/content/project.h"
#include "engine/content/read_only.h"
#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"
#include "engine/runtime/engine.h"
#include "engine/services/data_folder.h"
#include "engine/spline/path_creator.h"
#include "engine/terrain/heightmap_texture.h"
#include "engine/terrain/terrain.h"

using engine::Vector3;

// Returns resolution × resolution heights, row by row, with rows along z and columns along x. Each
// is a share of the terrain's height, counted from the ground object's own height and not clamped
// here. `closest` is a member pointer, so the caller picks how the nearest point of the path is
// found. `preview` may be null; otherwise it is resized to match.
std::vector<float> TerrainHeightMapModifier::PaintHeights(const PaintInput& input,
                                                          ClosestPoint closest,
                                                          std::vector<float>* preview) const {
    const int r = input.resolution;
    const float half = width / 2;
    const float outer = half + fallOffWidth;
    const float sizeY = input.size.y;
    std::vector<float> grid(static_cast<std::size_t>(r) * r, 0.0f);
    if (preview) preview->assign(grid.size(), 0.0f);
    for (int c = 0; c < r; ++c) {
        for (int row = 0; row < r; ++row) {
            // R, not R - 1: the far row and column sample short of the terrain's far edges.
            const Vector3 local{input.size.x * c / r, 0, input.size.z * row / r};
            const Vector3 world = input.terrainSpace->TransformPoint(local);
            // Measured from the tool's height, not the ground's, so a height difference to the
            // path counts as distance: a point of the path 3 higher and 4 to the side is 5 away.
            const Vector3 q{world.x, input.toolHeight, world.z};
            const Vector3 k = (input.path->*closest)(q);
            const float d = (k - q).Magnitude();
            float h;
            // With width 10 and fallOffWidth 5, samples nearer than 5 get maxHeight, those beyond
            // 10 get minHeight, and one at 7.5 reads the curve at 0.5. The slope meets both flat
            // parts without a step only if the curve is 1 at 0 and 0 at 1.
            if (d > outer) {
                h = minHeight;
            } else if (d < half) {
                h = maxHeight;
            } else {
                h = minHeight +
                    fallOff.Evaluate((d - half) / fallOffWidth) * (maxHeight - minHeight);
            }
            const std::size_t at = static_cast<std::size_t>(row) * r + c;
            // With the ground at 2 and a terrain 50 high, a height of 12 is stored as (12 - 2) /
            // 50 = 0.2.
            grid[at] = (h - input.groundHeight) / sizeY;
            // Scaled to the painted range instead, so minHeight is 0 and maxHeight is 1 whatever
            // the terrain's size.
            if (preview) (*preview)[at] = (h - minHeight) / (maxHeight - minHeight);
        }
    }
    return grid;
}

void TerrainHeightMapModifier::Paint() {
    auto* creator = GetComponent<engine::PathCreator>();
    engine::Terrain* ground = terrain.Get();
    // Terrain and terrain data are looked up in turn, so that the message below can tell which of
    // them is absent.
    engine::TerrainData* data = ground ? ground->terrainData.Get() : nullptr;
    if (!creator || !ground || !data) {
        engine::Log::Error(fmt::format("TerrainHeightMapModifier needs {}; nothing was painted",
                                       !creator  ? "a PathCreator on its object"
                                       : !ground ? "a terrain"
                                                 : "a terrain with terrain data"),
                           this);
        return;
    }
    // Blur returns all zeros for a size below 1, which would wipe out the painted heights. Without
    // iterations no blur runs, and the size does not matter.
    if (blurIterations >= 1 && blurSize < 1) {
        engine::Log::Error(
            fmt::format("TerrainHeightMapModifier: a blurSize of {} smooths nothing away but "
                        "every height; it must be at least 1 while blurIterations is {}; "
                        "nothing was painted",
                        blurSize, blurIterations),
            this);
        return;
    }
    const int r = data->HeightmapResolution();
    PaintInput input;
    // The input borrows the path and the transform; it is used only by the PaintHeights call
    // below.
    input.path = &creator->Path();
    input.toolHeight = GetTransform().Position().y;
    input.groundHeight = ground->GetTransform().Position().y;
    input.resolution = r;
    input.size = data->Size();
    input.terrainSpace = &ground->GetTransform();

    std::vector<float> grey;
    std::vector<float> grid =
        PaintHeights(input, &engine::VertexPath::GetClosestPointOnPath, &grey);

    auto& preview = engine::Engine::Of(GetEngine())
                        .Assets()
                        .Create<engine::Texture2D>("Height map preview", r, r);
    // Shows each sample as a block of its own instead of blending neighbours.
    preview.filterMode = engine::Texture2D::FilterMode::Point;
    for (int row = 0; row < r; ++row) {
        for (int c = 0; c < r; ++c) {
            const float g = grey[static_cast<std::size_t>(row) * r + c];
            preview.SetPixel(c, row, engine::Color{g, g, g, g});
        }
    }
    // The previous preview is released once its successor exists. The comparison keeps the new
    // texture from being released if the field already refers to it.
    if (engine::Texture2D* old = previewHeightMap.Get(); old && old != &preview)
        engine::Engine::Of(GetEngine()).Assets().Release(*old);
    previewHeightMap = &preview;

    // Blurred after the preview is drawn, so the preview shows the heights before smoothing.
    grid = FastBlur(std::move(grid), r, blurSize, blurIterations);
    data->SetHeights(grid);
}

// One pass of averaging along a single direction. Each result is the mean of a run of blurSize
// samples forward from p and a run backward, both cut off at the edges. With blurSize 2, position
// 2 of 4 takes samples 2 and 3, then 2 and 1, and divides by 4.
std::vector<float> TerrainHeightMapModifier::Blur(const std::vector<float>& values, int resolution,
                                                  int blurSize, bool horizontal) {
    const int r = resolution;
    // Results go to a separate grid, so every mean is taken from unblurred neighbours.
    std::vector<float> out(static_cast<std::size_t>(r) * r, 0.0f);
    if (blurSize < 1) return out;
    // Line `line`, position p: along the row index for a horizontal pass.
    const auto at = [&](int line, int p) {
        return horizontal ? static_cast<std::size_t>(p) * r + line
                          : static_cast<std::size_t>(line) * r + p;
    };
    for (int line = 0; line < r; ++line) {
        for (int p = 0; p < r; ++p) {
            float sum = 0;
            // Counts the samples actually added, so runs cut short at an edge still give a true
            // mean; position 0 with blurSize 2 divides by 2.
            int terms = 0;
            for (int i = p; i <= std::min(p + blurSize - 1, r - 1); ++i, ++terms)
                sum += values[at(line, i)];
            // The backward run counts p again and never reaches index 0.
            if (p >= 1) {
                for (int i = p; i >= std::max(p - blurSize + 1, 1); --i, ++terms)
                    sum += values[at(line, i)];
            }
            out[at(line, p)] = sum / static_cast<float>(terms);
        }
    }
    return out;
}

// Each iteration is one pass in either direction, the second working on the result of the first.
// `radius` is what Blur takes as its blurSize. With 0 iterations the values come back as they
// were.
std::vector<float> TerrainHeightMapModifier::FastBlur(std::vector<float> values, int resolution,
                                                      int radius, int iterations) {
    for (int i = 0; i < iterations; ++i) {
        values = Blur(values, resolution, radius, true);
        values = Blur(values, resolution, radius, false);
    }
    return values;
}

void TerrainHeightMapToMaterial::OnEnable() {
    Apply();
}

// Makes a new texture on each call, which the caller hands on or releases, as Apply and Save do.
// Returns null, after logging why, when there is no terrain or no terrain data.
engine::Texture2D* TerrainHeightMapToMaterial::GetTextureFromHeightMap() {
    engine::Terrain* ground = terrain.Get();
    engine::TerrainData* data = ground ? ground->terrainData.Get() : nullptr;
    if (!data) {
        engine::Log::Error(ground ? "TerrainHeightMapToMaterial: the terrain has no terrain data"
                                  : "TerrainHeightMapToMaterial needs a terrain",
                           this);
        return nullptr;
    }
    auto& texture = engine::Engine::Of(GetEngine())
                        .Assets()
                        .Create<engine::Texture2D>("Height map", data->HeightmapResolution(),
                                                   data->HeightmapResolution());
    engine::CopyHeightmapTo(*data, texture);
    return &texture;
}

void TerrainHeightMapToMaterial::Apply() {
    engine::Material* target = material.Get();
    if (!target) {
        engine::Log::Error("TerrainHeightMapToMaterial needs a material", this);
        return;
    }
    engine::Texture2D* texture = GetTextureFromHeightMap();
    if (!texture) return;
    // The height is read from the red channel and spread over all four, so a shader finds it in
    // whichever it samples, alpha included.
    for (int y = 0; y < texture->Height(); ++y) {
        for (int x = 0; x < texture->Width(); ++x) {
            const float red = texture->GetPixel(x, y).r;
            texture->SetPixel(x, y, engine::Color{red, red, red, red});
        }
    }
    // The material's last height map goes with the new one, unless it came from content.
    if (engine::Texture2D* old = target->GetTexture(materialMapProperty);
        old && old->Path().empty())
        engine::Engine::Of(GetEngine()).Assets().Release(*old);
    target->SetTexture(materialMapProperty, texture);
}

namespace {

// Where Save writes: the data folder followed by `path`, which begins with a separator. A path
// without one is taken inside the folder too, rather than as a sibling of it; one that climbs
// out with ".." is refused (empty).
std::filesystem::path InsideDataFolder(const std::filesystem::path& folder,
                                       const std::string& path) {
    // File system calls that take C strings end a name at the first zero character, so the name
    // checked and the name written could differ.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    // Drops the root, so "/maps/a.png" becomes "maps/a.png". Joined as an absolute path it would
    // replace the folder instead of extending it.
    const std::filesystem::path relative = std::filesystem::path(path).relative_path();
    if (relative.empty()) return {};
    // Compares whole parts: "a..b" is accepted, while "maps/../a.png" is refused although it would
    // stay inside the folder.
    for (const auto& part : relative) {
        if (part == "..") return {};
    }
    return folder / relative;
}

}  // namespace

void TerrainHeightMapToMaterial::Save(std::string path) {
    engine::Engine& engine = engine::Engine::Of(GetEngine());
    const std::filesystem::path folder =
        engine::DataFolder::Of(engine, engine.Project().productName);
    // Settled before a texture is made, so a refused path leaves nothing to release.
    const std::filesystem::path file = InsideDataFolder(folder, path);
    if (file.empty()) {
        engine::Log::Error(fmt::format("TerrainHeightMapToMaterial.Save: '{}' does not name a file "
                                       "inside the data folder; nothing was written",
                                       path),
                           this);
        return;
    }
    engine::Texture2D* texture = GetTextureFromHeightMap();
    if (!texture) return;
    const std::vector<std::uint8_t> png = texture->EncodeToPNG();
    // The PNG bytes are a separate copy, so the texture can go before the file is written.
    engine.Assets().Release(*texture);
    engine::DataFolder::Ensure(engine, engine.Project().productName);
    // The path may name subfolders. Those already there are left alone, and a failure throws.
    std::filesystem::create_directories(file.parent_path());
    // The view only borrows the bytes, so `png` has to live until the write returns.
    engine::WriteFileAtomically(
        file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    engine::Log::Info(
        fmt::format("TerrainHeightMapToMaterial: saved the height map to {}", file.string()), this);
}

void TerrainDataAssigner::OnEnable() {
    // While editing, the field starts out with the data the terrain uses.
    if (GetEngine().IsEditing()) Refresh();
}

// Copies this component's reference to the terrain and its collider, so both work from the same
// heights. Either may be absent and is then skipped.
void TerrainDataAssigner::Assign() {
    if (!GetEngine().IsEditing()) return;
    if (auto* ground = GetComponent<engine::Terrain>()) ground->terrainData = terrainData;
    if (auto* collider = GetComponent<engine::TerrainCollider>())
        collider->terrainData = terrainData;
}

// The opposite direction from Assign. Only the terrain is read, not the collider; without a
// terrain the field keeps its value.
void TerrainDataAssigner::Refresh() {
    if (!GetEngine().IsEditing()) return;
    if (auto* ground = GetComponent<engine::Terrain>()) terrainData = ground->terrainData;
}

ENGINE_REGISTER_TYPE(TerrainHeightMapModifier, "TerrainHeightMapModifier") {
    type.Field("terrain", &TerrainHeightMapModifier::terrain)
        .Field("minHeight", &TerrainHeightMapModifier::minHeight)
        .Field("maxHeight", &TerrainHeightMapModifier::maxHeight)
        .Field("width", &TerrainHeightMapModifier::width)
        .Field("fallOffWidth", &TerrainHeightMapModifier::fallOffWidth)
        .Field("fallOff", &TerrainHeightMapModifier::fallOff)
        .Field("blurSize", &TerrainHeightMapModifier::blurSize)
        .Field("blurIterations", &TerrainHeightMapModifier::blurIterations)
        .Field("previewHeightMap", &TerrainHeightMapModifier::previewHeightMap)
        .With(engine::ReadOnlyAttribute{})
        .Operation("Paint", &TerrainHeightMapModifier::Paint);
}

ENGINE_REGISTER_TYPE(TerrainHeightMapToMaterial, "TerrainHeightMapToMaterial") {
    type.Field("terrain", &TerrainHeightMapToMaterial::terrain)
        .Field("material", &TerrainHeightMapToMaterial::material)
        .Field("materialMapProperty", &TerrainHeightMapToMaterial::materialMapProperty)
        .Operation("Apply", &TerrainHeightMapToMaterial::Apply)
        .Operation("Save", &TerrainHeightMapToMaterial::Save);
}

ENGINE_REGISTER_TYPE(TerrainDataAssigner, "TerrainDataAssigner") {
    // Goes with the IsEditing checks in the methods: outside the editor this component does
    // nothing.
    type.RunsInEditMode()
        .Field("terrainData", &TerrainDataAssigner::terrainData)
        .With(engine::ReadOnlyAttribute{})
        .Operation("Assign", &TerrainDataAssigner::Assign)
        .Operation("Refresh", &TerrainDataAssigner::Refresh);
}
