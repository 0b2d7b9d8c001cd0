/*
 * Checks reading and writing of binary glTF models. TriangleFile holds a small valid file as
 * editable JSON and binary data, and Glb packs the two into the container; tests read it as it is,
 * extend it, or break one thing and expect an error giving the place and the reason. RichModel
 * goes the other way, from the engine's objects through the writer and back, compared bit for bit.
 * The last tests load files through the asset database, where parts of a model are assets
 * themselves.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/asset_database.h"
#include "engine/content/content_error.h"
#include "engine/render/gltf_export.h"
#include "engine/render/gltf_import.h"
#include "engine/runtime/engine.h"
#include "support/temp_folder.h"

namespace {

using engine::Color;
using engine::Mesh;
using engine::Model;
using engine::Quaternion;
using engine::Vector3;
using nlohmann::json;

// A glTF binary file of the given JSON and binary chunk, padded as the format wants.
std::string Glb(std::string text, std::string binary) {
    while (text.size() % 4) text += ' ';
    while (binary.size() % 4) binary += '\0';
    // Copies the number in the host's byte order. The format wants the low byte first, so this
    // counts on a little-endian host.
    const auto u32 = [](std::size_t value) {
        std::string bytes(4, '\0');
        const auto v = static_cast<std::uint32_t>(value);
        std::memcpy(bytes.data(), &v, 4);
        return bytes;
    };
    // The total covers the 12-byte header and both chunks with their 8-byte headers, after
    // padding. A text of 5 bytes padded to 8 and an empty binary give 12 + 8 + 8 + 8 + 0 = 36.
    std::string out = "glTF" + u32(2) + u32(12 + 8 + text.size() + 8 + binary.size());
    out += u32(text.size()) + "JSON" + text;
    // The length is given because the chunk type ends in a zero byte, which a plain literal would
    // drop, leaving the type a byte short.
    out += u32(binary.size()) + std::string("BIN\0", 4) + binary;
    return out;
}

// One triangle as glTF has it, facing +z (counter-clockwise seen from there), under a child node
// turned a quarter about y and moved to (1, 2, 3).
struct TriangleFile {
    // The buffer is 36 bytes of positions, three vertices of three 4-byte floats, then 6 bytes of
    // 16-bit indices. That makes 42, and Glb pads it to the 44 declared here.
    json document = json::parse(R"({
      "asset": {"version": "2.0"},
      "buffers": [{"byteLength": 44}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
                      {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3"},
                    {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0}, "indices": 1,
                                                 "material": 0}]}],
      "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
      "nodes": [{"name": "Root", "children": [1]},
                {"name": "Child", "mesh": 0, "translation": [1, 2, 3],
                 "rotation": [0, 0.70710677, 0, 0.70710677]}],
      "scenes": [{"nodes": [0]}],
      "scene": 0
    })");
    std::string binary = [] {
        const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        const std::uint16_t indices[] = {0, 1, 2};
        std::string bytes(sizeof positions + sizeof indices, '\0');
        std::memcpy(bytes.data(), positions, sizeof positions);
        std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
        return bytes;
    }();

    // Built afresh on each call, so edits to either member show up. The lengths inside the JSON
    // are not adjusted: a test that adds binary data has to raise byteLength itself.
    std::string Bytes() const { return Glb(document.dump(), binary); }
};

// A missing part or one that is no mesh throws, which fails the test. Callers keep the
// ImportedModel in a local variable for as long as they use the mesh.
const Mesh& MeshPart(const engine::ImportedModel& imported, const std::string& name) {
    for (const auto& part : imported.parts) {
        if (part.name == name) return dynamic_cast<const Mesh&>(*part.asset);
    }
    throw std::runtime_error("no part " + name);
}

TEST(GltfImport, MirrorsGltfAxesIntoTheEnginesAndKeepsFacesFacingOut) {
    const engine::ImportedModel imported = engine::ReadGlb(TriangleFile().Bytes());
    const Mesh& mesh = MeshPart(imported, "meshes/Tri");
    ASSERT_EQ(mesh.VertexCount(), 3);
    EXPECT_EQ(mesh.Vertices()[1], (Vector3{-1, 0, 0})) << "x is mirrored";
    EXPECT_EQ(mesh.Triangles(), (std::vector<int>{0, 2, 1})) << "so the winding turns round";
    // Taken in the order of the mirrored triangle, 0, 2, 1. With b - a = (0, 1, 0) and c - a =
    // (-1, 0, 0) the cross product is (0, 0, 1).
    const Vector3 a = mesh.Vertices()[0], b = mesh.Vertices()[2], c = mesh.Vertices()[1];
    EXPECT_EQ(Vector3::Cross(b - a, c - a).Normalized(), Vector3::Forward())
        << "the face that faced +z in the file faces Forward";
    EXPECT_EQ(mesh.GetBounds().center, (Vector3{-0.5f, 0.5f, 0}));

    // glTF's texture rows count from the top of the image, the engine's from the bottom.
    TriangleFile textured;
    const float uv[] = {0, 0, 1, 0, 0, 0.25f};
    // Fills the 42 bytes up to 44 first, so that the floats start at the byteOffset given below
    // and on a multiple of 4.
    textured.binary.resize(44);
    textured.binary.append(reinterpret_cast<const char*>(uv), sizeof uv);
    // Grows from 44 to 68; with the old length the new view would run past the end of its buffer.
    textured.document["buffers"][0]["byteLength"] = textured.binary.size();
    textured.document["bufferViews"].push_back(
        {{"buffer", 0}, {"byteOffset", 44}, {"byteLength", sizeof uv}});
    textured.document["accessors"].push_back(
        {{"bufferView", 2}, {"componentType", 5126}, {"count", 3}, {"type", "VEC2"}});
    textured.document["meshes"][0]["primitives"][0]["attributes"]["TEXCOORD_0"] = 2;
    // v turns into 1 - v, so 0 becomes 1 and 0.25 becomes 0.75, while u stays as it was.
    const engine::ImportedModel texturedModel = engine::ReadGlb(textured.Bytes());
    EXPECT_EQ(MeshPart(texturedModel, "meshes/Tri").UV(),
              (std::vector<engine::Vector2>{{0, 1}, {1, 1}, {0, 0.75f}}));

    const Model& model = *imported.model;
    // The same pose as a matrix, with a scale of 2 along x added.
    TriangleFile asMatrix;
    json& node = asMatrix.document["nodes"][1];
    // glTF lets a node have either a matrix or separate translation, rotation and scale, not both.
    node.erase("translation");
    node.erase("rotation");
    // The matrix is stored by columns. The first, (0, 0, -2), is where the x axis goes: the
    // quarter turn takes it to -z, and its length of 2 is the scale expected below. The last
    // column is the translation (1, 2, 3).
    node["matrix"] = {0, 0, -2, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    const engine::ImportedModel matrixModel = engine::ReadGlb(asMatrix.Bytes());
    for (const Model* read : {&model, static_cast<const Model*>(matrixModel.model.get())}) {
        ASSERT_EQ(read->nodes.size(), 2u);
        const Model::Node& child = read->nodes[1];
        EXPECT_EQ(child.name, "Child");
        EXPECT_EQ(child.parent, 0);
        EXPECT_EQ(child.localPosition, (Vector3{-1, 2, 3}));
        // A quarter turn about y takes +z to +x in glTF, which is the engine's Left.
        EXPECT_EQ(child.localRotation * Vector3::Forward(), Vector3::Left());
    }
    EXPECT_EQ(matrixModel.model->nodes[1].localScale, (Vector3{2, 1, 1}));
    const Model::Node& child = model.nodes[1];
    ASSERT_EQ(child.surfaces, std::vector<int>{0});
    // The surface refers to the very object listed among the parts, not to a second mesh with the
    // same contents.
    EXPECT_EQ(model.surfaces[0].mesh.Get(), &mesh);
    ASSERT_EQ(model.surfaces[0].material, 0);
    EXPECT_EQ(model.materials[0].material->GetColor("_BaseColor"), Color::Red());
    EXPECT_EQ(model.materials[0].material->Name(), "Red");
}

// A model with every kind of thing the writer writes, with values that show any rounding.
struct RichModel {
    Mesh mesh;
    engine::Material material;
    engine::Texture2D texture{2, 1};
    Model model;

    RichModel() {
        mesh.SetName("Quad");
        mesh.SetVertices({{0.1f, 0.2f, 0.3f}, {1.0f / 3, 0, 0}, {0, 2.0f / 3, 0}, {1, 1, 1e-7f}});
        mesh.SetTriangles({0, 1, 2, 2, 1, 3});
        mesh.SetUV({{0, 0}, {1, 0}, {0, 1}, {0.3f, 0.7f}});
        mesh.RecalculateNormals();
        mesh.RecalculateTangents();
        mesh.RecalculateBounds();
        material.SetName("Paint");
        material.SetColor("_BaseColor", {0.1f, 0.2f, 0.3f, 0.4f});
        texture.SetName("Checker");
        texture.SetPixel(0, 0, Color::Red());
        // 128 / 255 is a whole step of an 8-bit channel and can come back exactly, where 0.5 would
        // fall between 127 and 128.
        texture.SetPixel(1, 0, {0, 0, 1, 128 / 255.0f});
        model.textures = {texture};
        model.materials = {{material, texture}};
        model.surfaces = {{mesh, 0}};
        // Root has no parent, hence -1, and carries an uneven turn and scale. Part hangs from node
        // 0 and shows surface 0.
        model.nodes = {{"Root", -1, {1, 2, 3}, Quaternion::Euler(10, 20, 30), {1, 2, 3}, {}},
                       {"Part", 0, {0.25f, 0, -1}, Quaternion::Identity(), Vector3::One(), {0}}};
    }
};

TEST(GltfImport, ReadsBackWhatTheWriterWroteBitForBit) {
    RichModel rich;
    // Reading mirrors x and turns the winding, so getting the same data back means that the writer
    // does the reverse. Changing a sign loses no bits, which is why exact equality can be asked
    // for.
    const engine::ImportedModel back = engine::ReadGlb(engine::WriteGlb(rich.model));
    const Mesh& mesh = MeshPart(back, "meshes/Quad");
    // Compares the raw bytes of the lists. A comparison of floats would take 0 and -0 for equal
    // and let such a change through.
    const auto bits = [](const auto& list) {
        return std::string(reinterpret_cast<const char*>(list.data()),
                           list.size() * sizeof(list[0]));
    };
    EXPECT_EQ(bits(mesh.Vertices()), bits(rich.mesh.Vertices()));
    EXPECT_EQ(mesh.Triangles(), rich.mesh.Triangles());
    EXPECT_EQ(bits(mesh.Normals()), bits(rich.mesh.Normals()));
    EXPECT_EQ(bits(mesh.Tangents()), bits(rich.mesh.Tangents()));
    EXPECT_EQ(bits(mesh.UV()), bits(rich.mesh.UV()));
    EXPECT_EQ(mesh.Name(), "Quad");

    const Model& model = *back.model;
    ASSERT_EQ(model.nodes.size(), 2u);
    for (std::size_t n = 0; n < 2; ++n) {
        const Model::Node &read = model.nodes[n], &written = rich.model.nodes[n];
        EXPECT_EQ(read.name, written.name);
        EXPECT_EQ(read.parent, written.parent);
        EXPECT_EQ(read.surfaces, written.surfaces);
        // Gathered into plain arrays of floats so that one memcmp can compare their bits.
        const float r[] = {read.localPosition.x, read.localPosition.y, read.localPosition.z,
                           read.localRotation.x, read.localRotation.y, read.localRotation.z,
                           read.localRotation.w, read.localScale.x,    read.localScale.y};
        const float w[] = {
            written.localPosition.x, written.localPosition.y, written.localPosition.z,
            written.localRotation.x, written.localRotation.y, written.localRotation.z,
            written.localRotation.w, written.localScale.x,    written.localScale.y};
        EXPECT_EQ(std::memcmp(r, w, sizeof r), 0) << "node " << n;
    }
    ASSERT_EQ(model.materials.size(), 1u);
    const Color color = model.materials[0].material->GetColor("_BaseColor");
    EXPECT_EQ(std::memcmp(&color, &rich.material.colors.entries[0].second, sizeof color), 0);
    ASSERT_TRUE(model.materials[0].baseColorTexture);
    const engine::Texture2D& texture = *model.materials[0].baseColorTexture;
    // The texture listed with the material and the one the material draws with must be one object.
    EXPECT_EQ(model.materials[0].material->GetTexture("_BaseMap"), &texture);
    EXPECT_EQ(texture.Width(), 2);
    EXPECT_EQ(texture.Height(), 1);
    EXPECT_TRUE(std::equal(texture.Pixels().begin(), texture.Pixels().end(),
                           rich.texture.Pixels().begin(), rich.texture.Pixels().end()));
    EXPECT_EQ(texture.Name(), "Checker");
}

// One way to spoil a valid file: change edits a fresh TriangleFile in place, and path and reason
// are what the resulting error has to begin with.
struct BadFile {
    const char* name;
    std::function<void(TriangleFile&)> change;
    const char* path;
    const char* reason;  // the start of it
};

TEST(GltfImport, RefusesMalformedFilesSayingWhereAndWhy) {
    // In the binary data bytes 0 to 35 are the positions and 36 to 41 the indices, so the case
    // that writes to byte 36 + 4 changes the low byte of the third index.
    const BadFile cases[] = {
        {"accessor's view past the end",
         [](auto& f) { f.document["accessors"][0]["bufferView"] = 9; }, "/accessors/0/bufferView",
         "there is no buffer view 9"},
        {"positions from a missing accessor",
         [](auto& f) { f.document["meshes"][0]["primitives"][0]["attributes"]["POSITION"] = 7; },
         "/meshes/0/primitives/0/attributes/POSITION", "there is no accessor 7"},
        {"more elements than the data", [](auto& f) { f.document["accessors"][0]["count"] = 4; },
         "/accessors/0", "its 4 elements run past the end of buffer view 0"},
        {"no vertices", [](auto& f) { f.document["accessors"][0]["count"] = 0; },
         "/accessors/0/count", "an accessor holds at least one element"},
        {"a view past its buffer", [](auto& f) { f.document["bufferViews"][1]["byteOffset"] = 40; },
         "/bufferViews/1", "its 6 bytes from byte 40 run past the end of buffer 0"},
        {"a stride shorter than an element",
         [](auto& f) { f.document["bufferViews"][0]["byteStride"] = 4; },
         "/bufferViews/0/byteStride", "a stride of 4 bytes"},
        {"a missing material",
         [](auto& f) { f.document["meshes"][0]["primitives"][0]["material"] = 5; },
         "/meshes/0/primitives/0/material", "there is no material 5"},
        {"a missing mesh", [](auto& f) { f.document["nodes"][1]["mesh"] = 3; }, "/nodes/1/mesh",
         "there is no mesh 3"},
        {"a missing child", [](auto& f) { f.document["nodes"][0]["children"] = {4}; },
         "/nodes/0/children/0", "there is no node 4"},
        {"children in a loop",
         [](auto& f) {
             // Root already has Child below it, so this closes the circle 0, 1, 0. Root then has a
             // parent and can no longer be a scene's root, so the scene lists no nodes.
             f.document["nodes"][1]["children"] = {0};
             f.document["scenes"][0]["nodes"] = json::array();
         },
         "/nodes/0", "the nodes' children go round in a loop"},
        {"an index past the vertices", [](auto& f) { f.binary[36 + 4] = 3; },
         "/meshes/0/primitives/0/indices", "index 2 is 3, past the 3 vertices"},
        {"positions of the wrong type",
         [](auto& f) { f.document["accessors"][0]["type"] = "VEC2"; }, "/accessors/0/type",
         "/meshes/0/primitives/0/attributes/POSITION needs a VEC3 accessor"},
        {"lines", [](auto& f) { f.document["meshes"][0]["primitives"][0]["mode"] = 1; },
         "/meshes/0/primitives/0/mode", "only triangles are read"},
        {"a buffer in another file",
         [](auto& f) { f.document["buffers"][0]["uri"] = "../../secret.bin"; }, "/buffers/0/uri",
         "a .glb file holds its own data; it may not refer to '../../secret.bin'"},
        {"a required extension",
         [](auto& f) { f.document["extensionsRequired"] = {"KHR_draco_mesh_compression"}; },
         "/extensionsRequired/0", "the file needs the extension KHR_draco_mesh_compression"},
        {"a vertex at infinity",
         [](auto& f) {
             const float inf = std::numeric_limits<float>::infinity();
             // Bytes 4 to 7 are the y of vertex 0.
             std::memcpy(f.binary.data() + 4, &inf, 4);
         },
         "/meshes/0/primitives/0/attributes/POSITION", "vertex 0 is not a finite point"},
        {"a texture that is no image",
         [](auto& f) {
             f.document["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {
                 {"index", 0}};
             // The material leads to texture 0, that to image 0, and that to the view holding the
             // vertex positions, so the bytes are no PNG whatever the type says. The extra braces
             // make a list of one object.
             f.document["textures"] = {{{"source", 0}}};
             f.document["images"] = {{{"bufferView", 0}, {"mimeType", "image/png"}}};
         },
         "/images/0", "the image is neither PNG nor JPEG"},
        {"extras nested too deep",
         [](auto& f) {
             json deep = json::array();
             // json::array puts the value inside a new list each time; bare braces round a single
             // json value may just copy it.
             for (int i = 0; i < 300; ++i) deep = json::array({deep});
             f.document["extras"] = deep;
         },
         "/extras/0/0", "nested too deeply"},
    };
    for (const BadFile& c : cases) {
        // A new file for each case, so that the changes do not add up. An accepted file is
        // recorded without ending the loop, and the other cases still run.
        TriangleFile file;
        c.change(file);
        try {
            engine::ReadGlb(file.Bytes());
            ADD_FAILURE() << "accepted " << c.name;
        } catch (const engine::ModelFileError& error) {
            EXPECT_TRUE(error.JsonPath().starts_with(c.path)) << c.name << ": " << error.what();
            EXPECT_TRUE(error.Reason().starts_with(c.reason)) << c.name << ": " << error.what();
        }
    }
}

TEST(GltfImport, RefusesFilesThatAreCutShortOrNotGlbAtAll) {
    const std::string whole = TriangleFile().Bytes();
    std::string lying = whole;
    // Bytes 12 to 15 hold the length of the JSON chunk, lowest byte first, so a 1 in the last adds
    // 16777216.
    lying[15] = 1;  // the JSON chunk claims more bytes than the file has
    // The shortened and lengthened files keep the total in their header, which no longer matches
    // their size. Eight bytes do not even hold the 12-byte header, while the bare JSON is long
    // enough for one and is turned away for how it starts. The last is a sound container around
    // broken JSON, so the parser's own message must come through.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {whole.substr(0, whole.size() - 5), "the file is truncated: its header says"},
        {whole.substr(0, 8), "the file is 8 bytes long, too short for a glTF binary file"},
        {"{\"asset\": {\"version\": \"2.0\"}}", "the file is not a glTF binary file"},
        {whole + "tail", "the file goes on for 4 bytes past the"},
        {lying, "the file is truncated: chunk 0 says"},
        {Glb("{\"asset\": ,}", ""), "syntax error"},
    };
    for (const auto& c : cases) {
        try {
            engine::ReadGlb(c.bytes);
            ADD_FAILURE() << "accepted " << c.reason;
        } catch (const engine::ModelFileError& error) {
            EXPECT_NE(error.Reason().find(c.reason), std::string::npos) << error.what();
        }
    }
}

class GlbAssetTest : public ::testing::Test {
protected:
    // Declared before the engine, so it is destroyed after it and the files outlast whatever uses
    // them.
    testing_support::TempFolder folder{"glb-assets"};
    engine::Engine engine;

    GlbAssetTest() {
        // Write opens its files with ofstream, which does not create folders.
        std::filesystem::create_directories(folder.Path() / "assets/models");
        engine.Assets().SetContentRoot(folder.Path());
    }
    void Write(const char* name, const std::string& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the file is
        // complete before a test loads it.
        std::ofstream(folder.Path() / "assets/models" / name, std::ios::binary) << bytes;
    }
};

TEST_F(GlbAssetTest, AModelsPartsAreAssetsAndABadModelIsAnErrorNamingItsFile) {
    Write("tri.glb", TriangleFile().Bytes());
    // The name after # picks one part of the file. Asking for the part first and the model second
    // must still lead to the same mesh object.
    auto& mesh = dynamic_cast<Mesh&>(engine.Assets().Load("models/tri.glb#meshes/Tri"));
    auto& model = dynamic_cast<Model&>(engine.Assets().Load("models/tri.glb"));
    EXPECT_EQ(model.surfaces[0].mesh.Get(), &mesh);
    EXPECT_EQ(model.Name(), "tri");
    EXPECT_EQ(&engine.Assets().Load("models/tri.glb#materials/Red"),
              model.materials[0].material.Get());

    TriangleFile bad;
    bad.document["accessors"][0]["bufferView"] = 9;
    Write("bad.glb", bad.Bytes());
    // Thirty bytes are enough for the whole header but not for the JSON, so the length it states
    // can be read and found too large.
    Write("cut.glb", TriangleFile().Bytes().substr(0, 30));
    // Counted with the good model already loaded, so that only what the refused ones leave could
    // change the number.
    const std::size_t before = engine.Assets().Count();
    for (const auto& [path, message] : {
             std::pair{"models/bad.glb#meshes/Tri",
                       "assets/models/bad.glb: /accessors/0/bufferView: there is no buffer view 9"},
             std::pair{"models/cut.glb",
                       "assets/models/cut.glb: the file is truncated: its header says"},
         }) {
        try {
            engine.Assets().Load(path);
            ADD_FAILURE() << "accepted " << path;
        } catch (const engine::ContentError& error) {
            // The message starts with the file's path, without the part asked for, and then goes
            // on to the place in the JSON, if there is one, and the reason.
            EXPECT_TRUE(std::string(error.what()).starts_with(message)) << error.what();
        }
    }
    EXPECT_EQ(engine.Assets().Count(), before) << "nothing of a refused model stays behind";
}

}  // namespace
