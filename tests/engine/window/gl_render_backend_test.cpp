#include "engine/window/gl_render_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/content/asset_database.h"
#include "engine/geometry/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/debug_draw.h"
#include "engine/render/draw_2d.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/window/window_fixture.h"

namespace {

using engine::Color;
using engine::Texture2D;
using engine::Vector3;

constexpr Color kBackground{0.1f, 0.2f, 0.3f, 1};

// Whether two colours are alike to within `tolerance` in each channel, as 8-bit values.
::testing::AssertionResult Near(Color got, Color want, int tolerance = 3) {
    const auto channel = [](float c) { return static_cast<int>(std::lround(c * 255)); };
    const int dr = std::abs(channel(got.r) - channel(want.r));
    const int dg = std::abs(channel(got.g) - channel(want.g));
    const int db = std::abs(channel(got.b) - channel(want.b));
    if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << channel(got.r) << ", " << channel(got.g) << ", " << channel(got.b)
           << "), want (" << channel(want.r) << ", " << channel(want.g) << ", " << channel(want.b)
           << ")";
}

// A unit cube about the origin, four vertices a face so each face has its own normal; faces
// wind clockwise seen from outside, as the engine's front faces do.
engine::Mesh& Cube(engine::AssetDatabase& assets) {
    std::vector<Vector3> vertices, normals;
    std::vector<int> triangles;
    const Vector3 faces[][2] = {{{0, 0, -1}, {0, 1, 0}}, {{0, 0, 1}, {0, 1, 0}},
                                {{-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                                {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, 1}}};
    for (const auto& [normal, up] : faces) {
        // Seen from outside, looking along -normal: right is up × forward.
        const Vector3 right = Vector3::Cross(up, normal * -1.0f);
        const int first = static_cast<int>(vertices.size());
        for (const auto& [u, v] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) {
            vertices.push_back(
                (normal + right * static_cast<float>(u) + up * static_cast<float>(v)) * 0.5f);
            normals.push_back(normal);
        }
        triangles.insert(triangles.end(),
                         {first, first + 1, first + 2, first, first + 2, first + 3});
    }
    engine::Mesh& mesh = assets.Create<engine::Mesh>("cube");
    mesh.SetVertices(vertices);
    mesh.SetNormals(normals);
    mesh.SetTriangles(triangles);
    return mesh;
}

// A camera three units in front of the origin looking at it along +z, lit along +z too, so the
// face it sees is lit head on: ambient plus the whole of the light.
class GlRenderTest : public testing_support::WindowTest {
protected:
    engine::Mesh* cube = nullptr;

    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        cube = &Cube(engine.Assets());
        auto& camera = Create("camera");
        camera.GetTransform().SetPosition({0, 0, -3});
        camera.AddComponent<engine::Camera>().backgroundColor = kBackground;
        auto& light = Create("sun").AddComponent<engine::Light>();
        light.intensity = 0.6f;
        light.ambientLight = {0.2f, 0.2f, 0.2f, 1};
    }

public:
    // For the table of cases below, which draws from outside the fixture.
    engine::Engine& Engine() { return engine; }
    engine::SceneObject& Object(const char* name) { return Create(name); }

    engine::MeshRenderer& Drawn(Color color, Vector3 at = {}, float scale = 1,
                                engine::Texture2D* texture = nullptr) {
        engine::SceneObject& object = Create("cube");
        object.GetTransform().SetPosition(at);
        object.GetTransform().SetLocalScale({scale, scale, scale});
        object.AddComponent<engine::MeshFilter>().SetSharedMesh(cube);
        auto& material = engine.Assets().Create<engine::Material>();
        material.SetColor(engine::Material::kBaseColor, color);
        if (texture) material.SetTexture(engine::Material::kBaseMap, texture);
        auto& renderer = object.AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(&material);
        return renderer;
    }
};

TEST_F(GlRenderTest, ALitCubeShowsItsColourAtTheCentreAndTheBackgroundAtTheCorners) {
    Drawn({0.5f, 0.25f, 0.1f, 1});
    DrawFrame();
    ASSERT_EQ(image.Width(), kWidth);
    ASSERT_EQ(image.Height(), kHeight);
    // (ambient 0.2 + light 0.6) of the base colour.
    EXPECT_TRUE(Near(image.GetPixel(kWidth / 2, kHeight / 2), {0.4f, 0.2f, 0.08f, 1}));
    for (const auto& [x, y] :
         {std::pair{0, 0}, {kWidth - 1, 0}, {0, kHeight - 1}, {kWidth - 1, kHeight - 1}}) {
        EXPECT_TRUE(Near(image.GetPixel(x, y), kBackground)) << "corner " << x << ", " << y;
    }
}

TEST_F(GlRenderTest, ACubeSeenFromBehindItsFrontFacesIsCulledToShowItsOtherSide) {
    // The camera inside a large cube sees only back faces: nothing is drawn over the background.
    Drawn(Color::Red(), {0, 0, -3}, 10);
    EXPECT_TRUE(Near(DrawFrame().GetPixel(kWidth / 2, kHeight / 2), kBackground));
}

TEST_F(GlRenderTest, CubesOfOneMeshAreOneDrawCallWhateverTheirNumberAndColours) {
    std::vector<Vector3> centres;
    for (int i = 0; i < 12; ++i) {
        centres.push_back({i * 0.3f - 1.8f, 0, 4});
        Drawn(i % 2 ? Color::Red() : Color::Green(), centres.back(), 0.2f);
    }
    DrawFrame();
    EXPECT_EQ(Stats().drawCalls, 1);
    EXPECT_EQ(Stats().instances, 12);
    EXPECT_EQ(Stats().triangles, 12 * 12);
    // Each instance keeps its own colour and place.
    const engine::Camera& camera = *engine::Camera::MainOf(engine);
    for (int i = 0; i < 12; ++i) {
        const Vector3 at = camera.WorldToScreenPoint(centres[i], kWidth, kHeight);
        const Color pixel = image.GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
        if (i % 2) {
            EXPECT_GT(pixel.r, 2 * pixel.g) << "cube " << i << " red";
        } else {
            EXPECT_GT(pixel.g, 2 * pixel.r) << "cube " << i << " green";
        }
    }
}

// A line one pixel wide lies on the centre pixel's row when it passes through the middle of it,
// half a pixel above the screen's centre: 3 and 5 units ahead of a camera of 60 degrees.
constexpr float kHalfPixelAt3 = 0.5f * 2 * 3 * 0.57735f / 120;
constexpr float kHalfPixelAt5 = 0.5f * 2 * 5 * 0.57735f / 120;

// One kind of thing a frame draws, on its own in front of the camera, and the colour it gives
// the centre pixel.
struct DrawCase {
    const char* name;
    void (*draw)(GlRenderTest&);
    Color centre;
    int drawCalls;
};

class GlDrawTest : public GlRenderTest, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(GlDrawTest, ShowsAtTheCentreInItsColourInTheDrawCallsItNeeds) {
    GetParam().draw(*this);
    DrawFrame();
    EXPECT_TRUE(Near(image.GetPixel(kWidth / 2, kHeight / 2), GetParam().centre, 6));
    EXPECT_EQ(Stats().drawCalls, GetParam().drawCalls);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, GlDrawTest,
    ::testing::Values(
        DrawCase{"DebugLine",
                 [](GlRenderTest& t) {
                     engine::DebugDrawing::Of(t.Engine())
                         .AddLine({-1, kHalfPixelAt3, 0}, {1, kHalfPixelAt3, 0}, Color::Yellow(), 1,
                                  true);
                 },
                 Color::Yellow(), 1},
        // Drawn over everything: it shows in front of the cube it passes behind.
        DrawCase{"LineOverACube",
                 [](GlRenderTest& t) {
                     t.Drawn(Color::Red());
                     engine::DebugDrawing::Of(t.Engine())
                         .AddLine({-1, kHalfPixelAt5, 2}, {1, kHalfPixelAt5, 2}, Color::Yellow(), 1,
                                  false);
                 },
                 Color::Yellow(), 2},
        DrawCase{"Particle",
                 [](GlRenderTest& t) {
                     auto& sparks = t.Object("sparks").AddComponent<engine::ParticleSystem>();
                     sparks.main.startSpeed = 0;
                     sparks.main.startColor = Color::Green();
                     sparks.emission.rateOverTime = 1000;
                 },
                 Color::Green(), 1},
        // Its texture times its colour, lit: (0, 0, 1) × (1, 1, 0.5) × 0.8.
        DrawCase{
            "TexturedCube",
            [](GlRenderTest& t) {
                auto& texture = t.Engine().Assets().Create<Texture2D>("blue");
                texture.Reinitialize(2, 2);
                const Color blue[4] = {Color::Blue(), Color::Blue(), Color::Blue(), Color::Blue()};
                texture.SetPixels(blue);
                t.Drawn({1, 1, 0.5f, 1}, {}, 1, &texture);
            },
            {0, 0, 0.4f, 1},
            1},
        // Half-transparent blue in front of red: half of each, lit.
        DrawCase{"GlassOverACube",
                 [](GlRenderTest& t) {
                     t.Drawn({0.5f, 0, 0, 1}, {0, 0, 1});
                     t.Drawn({0, 0, 1, 0.5f}, {0, 0, -1}, 0.5f);
                 },
                 {0.2f, 0, 0.4f, 1},
                 2}),
    [](const ::testing::TestParamInfo<DrawCase>& info) { return std::string(info.param.name); });

TEST_F(GlRenderTest, ATextLabelsPixelsAppearInsideItsRectangleAndNowhereElse) {
    const engine::Rect label{20, 40, 120, 40};
    engine::Draw2D::Of(engine).DrawText("Hello", label, Color::White(), 32);
    DrawFrame();
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool lit = !Near(image.GetPixel(x, y), kBackground, 8);
            const bool in = label.Contains({x + 0.5f, y + 0.5f});
            (in ? inside : outside) += lit;
        }
    }
    EXPECT_GT(inside, 100) << "the glyphs' pixels";
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(Stats().drawCalls, 1) << "one run of the glyph atlas";
}

}  // namespace
