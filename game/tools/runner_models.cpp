/*
 * Builds blocky runner figures in code from boxes, balls and bands. A skin's function gathers
 * solids into meshes, pairs each mesh with a material as a surface, and hangs nodes that draw
 * those surfaces in a tree under one root. All of it goes into one RunnerModel, which owns the
 * meshes and materials its engine model links to. The order of calls matters, because parts refer
 * to each other by index: a material comes before the surfaces that use it, and a parent node
 * before its children.
 */
#include "game/tools/runner_models.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "engine/math/quaternion.h"

using engine::Color;
using engine::Vector3;

namespace {

// Flat-shaded solids: every face has vertices of its own, so that its normal is its face's.
class SolidBuilder {
public:
    // A convex face, its corners in order round it either way: it is wound to face away from
    // `inside`, a point within the solid.
    void Face(const std::vector<Vector3>& corners, Vector3 inside) {
        // The mean of the corners. At least three are needed, and the first three must not lie on
        // one line, since they alone give the face its direction.
        Vector3 centre = Vector3::Zero();
        for (Vector3 corner : corners) centre = centre + corner;
        centre = centre / static_cast<float>(corners.size());
        // The corners (0,0,0), (1,0,0), (1,0,1) give (0,-1,0), facing down. With `inside` above
        // them, centre - inside points down too, the dot product is positive and the order is
        // kept; with `inside` below, the corners are added backwards.
        const Vector3 facing = Vector3::Cross(corners[1] - corners[0], corners[2] - corners[0]);
        const bool reversed = Vector3::Dot(facing, centre - inside) < 0;
        // Read before the corners are added, so the new indices start after the faces already
        // there.
        const int first = static_cast<int>(vertices_.size());
        for (std::size_t i = 0; i < corners.size(); ++i)
            vertices_.push_back(corners[reversed ? corners.size() - 1 - i : i]);
        // A fan from the first corner: four corners give the triangles 0 1 2 and 0 2 3. This
        // covers the face exactly only because it is convex.
        for (int i = 1; i + 1 < static_cast<int>(corners.size()); ++i)
            triangles_.insert(triangles_.end(), {first, first + i, first + i + 1});
    }

    // A box whose bottom (at `bottom`, w × d) and top (at `top`) may differ in size and place.
    void TaperedBox(Vector3 bottom, float bottomWidth, float bottomDepth, Vector3 top,
                    float topWidth, float topDepth) {
        // Both ends start at the same corner and go round the same way, so low[i] lies below
        // high[i] and the sides can join equal indices.
        const auto ring = [](Vector3 at, float w, float d) {
            return std::vector<Vector3>{
                at + Vector3{-w / 2, 0, -d / 2}, at + Vector3{w / 2, 0, -d / 2},
                at + Vector3{w / 2, 0, d / 2}, at + Vector3{-w / 2, 0, d / 2}};
        };
        const std::vector<Vector3> low = ring(bottom, bottomWidth, bottomDepth);
        const std::vector<Vector3> high = ring(top, topWidth, topDepth);
        // Halfway between the two ends, which is within the solid as long as they differ in
        // height.
        const Vector3 inside = (bottom + top) / 2;
        Face(low, inside);
        Face(high, inside);
        for (std::size_t i = 0; i < 4; ++i) {
            // Wraps, so the fourth side joins corner 3 back to corner 0.
            const std::size_t j = (i + 1) % 4;
            Face({low[i], low[j], high[j], high[i]}, inside);
        }
    }

    // Unlike TaperedBox, this is placed by its middle, not by its bottom.
    void Box(Vector3 centre, Vector3 size) {
        const Vector3 half = size / 2;
        TaperedBox(centre - Vector3{0, half.y, 0}, size.x, size.z, centre + Vector3{0, half.y, 0},
                   size.x, size.z);
    }

    // A ball of `segments` sides round and `rings` bands from pole to pole.
    void Ball(Vector3 centre, float radius, int segments, int rings) {
        // Ring 0 is the bottom pole and ring `rings` the top one; with 5 rings, ring 1 lies at -54
        // degrees. Segment 0 points to +z. The angles are worked out in double and narrowed to
        // float at the end.
        const auto point = [&](int ring, int segment) {
            const double latitude = std::numbers::pi * (static_cast<double>(ring) / rings - 0.5);
            const double longitude = 2 * std::numbers::pi * segment / segments;
            return centre + Vector3{static_cast<float>(std::cos(latitude) * std::sin(longitude)),
                                    static_cast<float>(std::sin(latitude)),
                                    static_cast<float>(std::cos(latitude) * std::cos(longitude))} *
                                radius;
        };
        for (int ring = 0; ring < rings; ++ring) {
            for (int segment = 0; segment < segments; ++segment) {
                // Going back to segment 0 makes the last face end on exactly the points where the
                // first began.
                const int next = (segment + 1) % segments;
                // At a pole one edge of the band shrinks to a point, so the faces there are
                // triangles. A quad at the bottom would begin with two equal corners, from which
                // Face could get no direction. This needs at least two rings.
                if (ring == 0) {
                    Face({point(0, 0), point(1, segment), point(1, next)}, centre);
                } else if (ring == rings - 1) {
                    Face({point(ring, segment), point(ring, next), point(rings, 0)}, centre);
                } else {
                    Face({point(ring, segment), point(ring, next), point(ring + 1, next),
                          point(ring + 1, segment)},
                         centre);
                }
            }
        }
    }

    // The outside of an upright ring of `segments` sides.
    void Band(Vector3 centre, float radius, float height, int segments) {
        // Outer faces only, with no inner side and no rims. With 8 segments each spans 45 degrees,
        // starting from +z.
        for (int segment = 0; segment < segments; ++segment) {
            const auto at = [&](int s, float y) {
                const double angle = 2 * std::numbers::pi * s / segments;
                return centre + Vector3{static_cast<float>(std::sin(angle)) * radius, y,
                                        static_cast<float>(std::cos(angle)) * radius};
            };
            Face({at(segment, -height / 2), at(segment + 1, -height / 2),
                  at(segment + 1, height / 2), at(segment, height / 2)},
                 centre);
        }
    }

    // Moves the collected vertices and triangles out, so a builder serves for one mesh. The
    // normals come last but one because they are worked out from both.
    std::unique_ptr<engine::Mesh> Build(const std::string& name) {
        auto mesh = std::make_unique<engine::Mesh>();
        mesh->SetName(name);
        mesh->SetVertices(std::move(vertices_));
        mesh->SetTriangles(std::move(triangles_));
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        return mesh;
    }

private:
    std::vector<Vector3> vertices_;
    // Three indices into vertices_ per triangle.
    std::vector<int> triangles_;
};

// Parts in the place of the skin templates' objects (names and poses alike), each drawn with
// one mesh in one colour.
class ModelBuilder {
public:
    explicit ModelBuilder(RunnerModel& out) : out_(out) {}

    int Material(const std::string& name, Color color) {
        auto material = std::make_unique<engine::Material>();
        material->SetName(name);
        material->SetColor(engine::Material::kBaseColor, color);
        // The link is made while `material` still holds the object. Moving the unique_ptr on the
        // next line leaves the material itself where it is, so the link stays good, even when the
        // vector grows later.
        out_.model.materials.push_back({*material, nullptr});
        out_.materials.push_back(std::move(material));
        // The model's list and the owning list grow together, so one index fits both.
        return static_cast<int>(out_.materials.size()) - 1;
    }

    // A surface to draw: the mesh and its material.
    int Surface(std::unique_ptr<engine::Mesh> mesh, int material) {
        // `material` is an index returned by Material. The mesh is linked first and moved
        // afterwards, as with materials.
        out_.model.surfaces.push_back({*mesh, material});
        out_.meshes.push_back(std::move(mesh));
        return static_cast<int>(out_.model.surfaces.size()) - 1;
    }

    // Returns the index to pass as `parent` for its children. A parent of -1 marks the root, and a
    // surface of -1 a node that draws nothing. The position is relative to the parent.
    int Node(const std::string& name, int parent, Vector3 position, int surface = -1,
             Vector3 scale = Vector3::One()) {
        engine::Model::Node node;
        node.name = name;
        node.parent = parent;
        node.localPosition = position;
        node.localScale = scale;
        if (surface >= 0) node.surfaces = {surface};
        out_.model.nodes.push_back(std::move(node));
        return static_cast<int>(out_.model.nodes.size()) - 1;
    }

private:
    // Only a reference: the RunnerModel has to outlive the builder.
    RunnerModel& out_;
};

const Color kSkin{0.96f, 0.78f, 0.62f, 1};

// The torso from the hips (the body's origin) up to the shoulders.
std::unique_ptr<engine::Mesh> Torso(float hipWidth, float shoulderWidth) {
    SolidBuilder solid;
    // Starts 0.05 below the hips, so it overlaps the tops of the legs, which begin at the hips'
    // height.
    solid.TaperedBox({0, -0.05f, 0}, hipWidth, 0.26f, {0, 0.6f, 0}, shoulderWidth, 0.3f);
    return solid.Build("Body");
}

// A head on its neck (the head's origin), with a nose to show which way it faces.
std::unique_ptr<engine::Mesh> Head() {
    SolidBuilder solid;
    // The neck spans -0.1 to 0.08 and the ball starts at 0.02, so the two overlap. With the head
    // 0.7 above the hips, the neck's lower end meets the torso's top at 0.6.
    solid.Box({0, -0.01f, 0}, {0.12f, 0.18f, 0.12f});
    solid.Ball({0, 0.19f, 0}, 0.17f, 8, 5);
    solid.Box({0, 0.18f, 0.17f}, {0.05f, 0.07f, 0.06f});
    return solid.Build("Head");
}

// An arm hanging from its shoulder, with a hand.
std::unique_ptr<engine::Mesh> Arm() {
    SolidBuilder solid;
    // The top is 0.05 above the origin, so the arm turns about a point inside it rather than at
    // its very end.
    solid.TaperedBox({0, -0.55f, 0}, 0.1f, 0.1f, {0, 0.05f, 0}, 0.14f, 0.14f);
    solid.Box({0, -0.61f, 0}, {0.11f, 0.1f, 0.12f});
    return solid.Build("Arm");
}

// A leg from its hip down to the ground `length` below, with a foot pointing forwards.
std::unique_ptr<engine::Mesh> Leg(float length) {
    SolidBuilder solid;
    // The foot takes the last 0.1: a length of 1 puts the ankle at -0.9 and the sole at -1.
    const float ankle = length - 0.1f;
    solid.TaperedBox({0, -ankle, 0}, 0.13f, 0.15f, {0, 0, 0}, 0.18f, 0.2f);
    solid.TaperedBox({0, -length, 0.04f}, 0.15f, 0.28f, {0, -ankle, 0.02f}, 0.14f, 0.2f);
    return solid.Build("Leg");
}

// The nodes a skin hangs its extras on, such as a bag on the body or a band on the head.
struct FigureNodes {
    int body;
    int head;
};

// The parts every runner has.
FigureNodes Figure(ModelBuilder& build, int root, int torso, int head, int arms, int legs,
                   Vector3 bodyScale) {
    // The hips stand 1 above the root. The scale sits on this node and so reaches the head, arms
    // and legs below it, their positions included: a height scale of 1.1 puts the head's origin at
    // 1 + 0.7 * 1.1 = 1.77.
    const int body = build.Node("Body", root, {0, 1, 0}, torso, bodyScale);
    const int headNode = build.Node("Head", body, {0, 0.7f, 0}, head);
    // Left and right limbs draw the same surface, so each mesh is stored once.
    build.Node("Arm L", body, {-0.35f, 0.45f, 0}, arms);
    build.Node("Arm R", body, {0.35f, 0.45f, 0}, arms);
    build.Node("Leg L", body, {-0.15f, 0, 0}, legs);
    build.Node("Leg R", body, {0.15f, 0, 0}, legs);
    return {body, headNode};
}

void MakeCourier(RunnerModel& out) {
    ModelBuilder build(out);
    const int jacket = build.Material("Jacket", {0.95f, 0.55f, 0.15f, 1});
    const int skin = build.Material("Skin", kSkin);
    const int trousers = build.Material("Trousers", {0.2f, 0.25f, 0.45f, 1});
    const int leather = build.Material("Bag", {0.45f, 0.3f, 0.15f, 1});
    const int root = build.Node("Courier", -1, Vector3::Zero());
    const int torso = build.Surface(Torso(0.42f, 0.5f), jacket);
    const int head = build.Surface(Head(), skin);
    const int arm = build.Surface(Arm(), jacket);
    // With the hips 1 up and no scale on the body, a length of 1 just reaches the ground.
    const int leg = build.Surface(Leg(1), trousers);
    const FigureNodes figure = Figure(build, root, torso, head, arm, leg, Vector3::One());
    SolidBuilder bag;
    bag.Box({0, 0, -0.04f}, {0.36f, 0.42f, 0.16f});
    // Stands on the main box: its lower side is at 0.24 - 0.03 = 0.21, the top of a box 0.42 high.
    bag.Box({0, 0.24f, -0.04f}, {0.2f, 0.06f, 0.04f});
    // Negative z is behind the runner, as the nose is on the positive side.
    build.Node("Bag", figure.body, {0, 0.4f, -0.25f}, build.Surface(bag.Build("Bag"), leather));
}

void MakeSprinter(RunnerModel& out) {
    ModelBuilder build(out);
    const int vest = build.Material("Vest", {0.85f, 0.15f, 0.2f, 1});
    const int skin = build.Material("Skin", kSkin);
    const int shorts = build.Material("Shorts", {0.1f, 0.1f, 0.12f, 1});
    const int white = build.Material("Band", {1, 1, 1, 1});
    const int root = build.Node("Sprinter", -1, Vector3::Zero());
    const int torso = build.Surface(Torso(0.38f, 0.46f), vest);
    const int head = build.Surface(Head(), skin);
    const int arm = build.Surface(Arm(), skin);
    // The hips are a metre up, and the body's stretch stretches the legs too.
    const int leg = build.Surface(Leg(1 / 1.1f), shorts);
    // The height scale here and the leg length above belong together: 1 / 1.1 stretched by 1.1 is
    // 1 again. Change one without the other and the feet leave the ground or sink into it.
    const FigureNodes figure = Figure(build, root, torso, head, arm, leg, {0.9f, 1.1f, 0.9f});
    SolidBuilder band;
    // Has the same 8 sides as the head's ball, so the corners line up, and 0.01 more radius, which
    // keeps it outside the ball.
    band.Band({0, 0.12f, 0}, 0.18f, 0.06f, 8);
    build.Node("Headband", figure.head, {0, 0.1f, 0}, build.Surface(band.Build("Headband"), white));
}

}  // namespace

// Keep in step with the names MakeRunnerModel accepts; a name listed only here would make it
// throw.
std::vector<std::string> RunnerModelSkins() {
    return {"Courier", "Sprinter"};
}

// The name is compared exactly, case included. The result is held by a unique_ptr from the start,
// so nothing leaks when an unknown name throws.
std::unique_ptr<RunnerModel> MakeRunnerModel(const std::string& skin) {
    auto out = std::make_unique<RunnerModel>();
    out->skin = skin;
    if (skin == "Courier") {
        MakeCourier(*out);
    } else if (skin == "Sprinter") {
        MakeSprinter(*out);
    } else {
        throw std::invalid_argument("there is no runner model for the skin '" + skin + "'");
    }
    out->model.SetName(skin);
    return out;
}
