/*
 * Turns a Model into the bytes of one binary glTF file, returned as a string. Surfaces are first
 * grouped into meshes, because nodes name their mesh by index; then nodes, meshes, materials and
 * textures are written as JSON. The mesh and texture steps also append raw bytes to one shared
 * binary buffer, which the JSON reaches through accessor and view indices, so those lists and the
 * buffer's size are recorded last, just before both halves are joined. Geometry is mirrored in x
 * on the way. A model that breaks a rule checked here ends the work with an exception, and no
 * partial file is returned.
 */
#include "engine/render/gltf_export.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

// Component types and buffer view targets by the numbers glTF gives them, which are OpenGL's enum
// values.
constexpr int kFloat = 5126, kUnsignedShort = 5123, kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

[[noreturn]] void Refuse(const std::string& reason) {
    throw std::invalid_argument("the model cannot be written as glTF: " + reason);
}

// Copies the value in the machine's own byte order; GLB's numbers are little-endian.
void AppendU32(std::string& out, std::uint32_t value) {
    char bytes[4];
    std::memcpy(bytes, &value, sizeof bytes);
    out.append(bytes, sizeof bytes);
}

// Fills up to the next multiple of four: 5 bytes become 8, while 8 stay 8 and empty data stays
// empty.
void Pad(std::string& data, char with) {
    while (data.size() % 4 != 0) data.push_back(with);
}

// Builds the JSON and the binary chunk side by side.
class GlbBuilder {
public:
    // Keeps a reference, so the model must outlive the builder. One builder serves one Build,
    // since its buffer and lists only grow.
    explicit GlbBuilder(const Model& model) : model_(model) {}

    std::string Build() {
        document_["asset"] = {{"version", "2.0"}, {"generator", "Quillfen Runner"}};
        GroupSurfaces();
        WriteNodes();
        WriteMeshes();
        WriteMaterials();
        WriteTextures();
        // glTF allows no empty arrays, so a list or buffer with nothing in it is left out of the
        // document altogether.
        if (!views_.empty()) document_["bufferViews"] = views_;
        if (!accessors_.empty()) document_["accessors"] = accessors_;
        if (!binary_.empty())
            document_["buffers"] = Json::array({{{"byteLength", binary_.size()}}});
        return Container();
    }

private:
    // Appends the bytes and returns the index of the view that covers them. Padding comes before
    // the offset is read, so each view starts on a multiple of four, as float and 32-bit data
    // need: after 6 bytes of indices at 0, the next view starts at 8. A target of 0 means none is
    // written, as for images.
    int AddView(const void* data, std::size_t size, int target) {
        Pad(binary_, '\0');
        Json view = {{"buffer", 0}, {"byteOffset", binary_.size()}, {"byteLength", size}};
        if (target) view["target"] = target;
        binary_.append(static_cast<const char*>(data), size);
        views_.push_back(std::move(view));
        return static_cast<int>(views_.size()) - 1;
    }

    // The count is in elements, not in the vector's values: 24 vertices given as VEC3 are 72
    // floats. Bounds, when given, are a pair of arrays, least then greatest; glTF demands them for
    // positions.
    template <class T>
    int AddAccessor(const std::vector<T>& values, int componentType, std::size_t count,
                    const char* type, int target, Json bounds = nullptr) {
        Json accessor = {{"bufferView", AddView(values.data(), values.size() * sizeof(T), target)},
                         {"componentType", componentType},
                         {"count", count},
                         {"type", type}};
        if (!bounds.is_null()) {
            accessor["min"] = bounds[0];
            accessor["max"] = bounds[1];
        }
        accessors_.push_back(std::move(accessor));
        return static_cast<int>(accessors_.size()) - 1;
    }

    // The node's surfaces make one glTF mesh; nodes drawing the same surfaces share it.
    void WriteNodes() {
        std::vector<std::vector<int>> children(model_.nodes.size());
        Json roots = Json::array();
        for (std::size_t n = 0; n < model_.nodes.size(); ++n) {
            const int parent = model_.nodes[n].parent;
            // A parent must have a smaller index than its child. This also rules out cycles and a
            // node that is its own parent, and it keeps the index into children below within
            // range.
            if (parent >= static_cast<int>(n)) Refuse("a node comes before its parent");
            if (parent < 0) {
                roots.push_back(n);
            } else {
                children[static_cast<std::size_t>(parent)].push_back(static_cast<int>(n));
            }
        }
        Json nodes = Json::array();
        for (std::size_t n = 0; n < model_.nodes.size(); ++n) {
            const Model::Node& node = model_.nodes[n];
            Json out = Json::object();
            if (!node.name.empty()) out["name"] = node.name;
            if (!children[n].empty()) out["children"] = children[n];
            if (!node.surfaces.empty()) out["mesh"] = MeshOf(node.surfaces);
            // Mirrored into glTF's axes, as the importer mirrors them back.
            const Vector3 p = node.localPosition;
            const Quaternion r = node.localRotation;
            const Vector3 s = node.localScale;
            // With x negated, a rotation keeps its x and w and negates y and z, and a scale along
            // the axes stays as it is. Values equal to glTF's defaults (no move, no turn, scale 1)
            // are left out.
            if (p.x != 0 || p.y != 0 || p.z != 0) out["translation"] = {-p.x, p.y, p.z};
            if (r.x != 0 || r.y != 0 || r.z != 0 || r.w != 1)
                out["rotation"] = {r.x, -r.y, -r.z, r.w};
            if (s.x != 1 || s.y != 1 || s.z != 1) out["scale"] = {s.x, s.y, s.z};
            nodes.push_back(std::move(out));
        }
        if (!nodes.empty()) {
            document_["scene"] = 0;
            document_["scenes"] = Json::array({{{"nodes", roots}}});
            document_["nodes"] = std::move(nodes);
        }
    }

    // Looks up the exact list, order included, so GroupSurfaces must have run; it has entered each
    // node's non-empty list.
    int MeshOf(const std::vector<int>& surfaces) const {
        const auto found = meshes_.find(surfaces);
        if (found == meshes_.end()) Refuse("a node draws a surface the model does not have");
        return found->second;
    }

    // The glTF meshes: each node's surfaces, and each surface no node draws on its own, in the
    // order of their first surfaces, so that a model read from a file keeps its order.
    void GroupSurfaces() {
        // The set merges equal lists, but {0, 1} and {1, 0} stay two meshes. With four surfaces
        // and nodes drawing {2, 3}, {0} and {2, 3} again, surface 1 is left over and gets its own
        // group, giving {0}, {1}, {2, 3} as meshes 0, 1 and 2.
        std::set<std::vector<int>> groups;
        std::vector<bool> drawn(model_.surfaces.size());
        for (const Model::Node& node : model_.nodes) {
            if (node.surfaces.empty()) continue;
            for (int s : node.surfaces) {
                if (s < 0 || static_cast<std::size_t>(s) >= model_.surfaces.size())
                    Refuse("a node draws a surface the model does not have");
                drawn[static_cast<std::size_t>(s)] = true;
            }
            groups.insert(node.surfaces);
        }
        for (std::size_t s = 0; s < drawn.size(); ++s) {
            if (!drawn[s]) groups.insert({static_cast<int>(s)});
        }
        meshOrder_.assign(groups.begin(), groups.end());
        // The set orders lists by their first entries, which would put {2} before {3, 1}; by
        // smallest surface, {3, 1} comes first. Ties keep the set's order, so the result is the
        // same each time. No group is empty, so there is a smallest element to read.
        std::stable_sort(meshOrder_.begin(), meshOrder_.end(), [](const auto& x, const auto& y) {
            return *std::min_element(x.begin(), x.end()) < *std::min_element(y.begin(), y.end());
        });
        for (std::size_t m = 0; m < meshOrder_.size(); ++m)
            meshes_[meshOrder_[m]] = static_cast<int>(m);
    }

    void WriteMeshes() {
        Json meshes = Json::array();
        for (const std::vector<int>& surfaces : meshOrder_) {
            Json mesh = Json::object();
            // A group of several surfaces has no single name to take, so it gets none. A missing
            // mesh is let through here and refused by Primitive.
            const Mesh* first = model_.surfaces[static_cast<std::size_t>(surfaces[0])].mesh.Get();
            if (surfaces.size() == 1 && first && !first->Name().empty())
                mesh["name"] = first->Name();
            Json primitives = Json::array();
            for (int s : surfaces)
                primitives.push_back(Primitive(model_.surfaces[static_cast<std::size_t>(s)]));
            mesh["primitives"] = std::move(primitives);
            meshes.push_back(std::move(mesh));
        }
        if (!meshes.empty()) document_["meshes"] = std::move(meshes);
    }

    Json Primitive(const Model::Surface& surface) {
        const Mesh* mesh = surface.mesh.Get();
        if (!mesh) Refuse("a surface has no mesh");
        if (surface.material >= static_cast<int>(model_.materials.size()))
            Refuse("a surface names a material the model does not have");
        const std::size_t count = mesh->Vertices().size();
        // glTF has no empty accessors.
        if (count == 0 || mesh->Triangles().empty()) Refuse("a mesh has no triangles");
        std::vector<float> positions;
        Vector3 lo = count ? mesh->Vertices()[0] : Vector3::Zero(), hi = lo;
        for (Vector3 v : mesh->Vertices()) {
            positions.insert(positions.end(), {-v.x, v.y, v.z});
            lo = Vector3::Min(lo, v);
            hi = Vector3::Max(hi, v);
        }
        Json attributes = Json::object();
        // The bounds were gathered before mirroring, so in x they swap ends as well as sign: x
        // from -1 to 3 is written as -3 to 1.
        attributes["POSITION"] =
            AddAccessor(positions, kFloat, count, "VEC3", kArrayBuffer,
                        Json::array({{-hi.x, lo.y, lo.z}, {-lo.x, hi.y, hi.z}}));
        if (!mesh->Normals().empty()) {
            std::vector<float> normals;
            for (Vector3 n : mesh->Normals()) normals.insert(normals.end(), {-n.x, n.y, n.z});
            attributes["NORMAL"] = AddAccessor(normals, kFloat, count, "VEC3", kArrayBuffer);
        }
        if (!mesh->Tangents().empty()) {
            std::vector<float> tangents;
            // Mirroring reverses a cross product, so the sign in w that turns normal and tangent
            // into the bitangent changes along with x.
            for (Vector4 t : mesh->Tangents())
                tangents.insert(tangents.end(), {-t.x, t.y, t.z, -t.w});
            attributes["TANGENT"] = AddAccessor(tangents, kFloat, count, "VEC4", kArrayBuffer);
        }
        if (!mesh->UV().empty()) {
            std::vector<float> uv;
            // Texture rows run from the bottom up in the engine and from the top down in glTF, so
            // a v of 0.25 becomes 0.75.
            for (Vector2 t : mesh->UV()) uv.insert(uv.end(), {t.x, 1 - t.y});
            attributes["TEXCOORD_0"] = AddAccessor(uv, kFloat, count, "VEC2", kArrayBuffer);
        }
        Json primitive = {{"attributes", std::move(attributes)}};
        // The triangles wound back the way glTF has them.
        std::vector<std::uint32_t> indices(mesh->Triangles().begin(), mesh->Triangles().end());
        // Negating x alone would leave each triangle facing the other way. Swapping its last two
        // corners, 0 1 2 to 0 2 1, undoes that and keeps its first corner.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);
        // With 65535 vertices the highest index is 65534, which fits 16 bits and stays clear of
        // 65535, a value glTF forbids as an index. One vertex more takes 32-bit indices.
        if (count <= std::numeric_limits<std::uint16_t>::max()) {
            const std::vector<std::uint16_t> small(indices.begin(), indices.end());
            primitive["indices"] =
                AddAccessor(small, kUnsignedShort, small.size(), "SCALAR", kElementArrayBuffer);
        } else {
            primitive["indices"] =
                AddAccessor(indices, kUnsignedInt, indices.size(), "SCALAR", kElementArrayBuffer);
        }
        // The index carries over unchanged because WriteMaterials writes one entry per model
        // material, in the same order. A negative one means no material, and the key is left out.
        if (surface.material >= 0) primitive["material"] = surface.material;
        return primitive;
    }

    void WriteMaterials() {
        Json materials = Json::array();
        for (const Model::ModelMaterial& entry : model_.materials) {
            const Material* material = entry.material.Get();
            // Skipping a missing material would shift the indices the primitives have already
            // written, so it is refused.
            if (!material) Refuse("a material of the model is missing");
            // White is the neutral factor: it leaves a texture's colours as they are.
            const Color c = material->HasColor(Material::kBaseColor)
                                ? material->GetColor(Material::kBaseColor)
                                : Color::White();
            Json pbr = {{"baseColorFactor", {c.r, c.g, c.b, c.a}}};
            if (entry.baseColorTexture) {
                const auto& textures = model_.textures;
                // The position in the model's list serves as the glTF texture index, since
                // WriteTextures keeps that order.
                const auto found =
                    std::find(textures.begin(), textures.end(), entry.baseColorTexture);
                if (found == textures.end())
                    Refuse("a material's texture is not among the model's");
                pbr["baseColorTexture"] = {{"index", found - textures.begin()}};
            }
            Json out = Json::object();
            if (!material->Name().empty()) out["name"] = material->Name();
            out["pbrMetallicRoughness"] = std::move(pbr);
            materials.push_back(std::move(out));
        }
        if (!materials.empty()) document_["materials"] = std::move(materials);
    }

    void WriteTextures() {
        Json textures = Json::array(), images = Json::array();
        for (const Ref<Texture2D>& link : model_.textures) {
            const Texture2D* texture = link.Get();
            if (!texture) Refuse("a texture of the model is missing");
            const std::vector<std::uint8_t> png = texture->EncodeToPNG();
            if (png.empty()) Refuse("a texture cannot be encoded as PNG");
            Json image = {{"bufferView", AddView(png.data(), png.size(), 0)},
                          {"mimeType", "image/png"}};
            // Read before the image is added, so that texture i points to image i.
            Json out = {{"source", images.size()}};
            if (!texture->Name().empty()) out["name"] = texture->Name();
            images.push_back(std::move(image));
            textures.push_back(std::move(out));
        }
        if (!images.empty()) {
            document_["images"] = std::move(images);
            document_["textures"] = std::move(textures);
        }
    }

    // The header, the JSON chunk padded with spaces and the binary chunk padded with zeros.
    std::string Container() {
        // The buffer's byteLength is already in the JSON and excludes the padding added below, so
        // the binary chunk may be up to 3 bytes longer, which GLB permits. A name that is not
        // valid UTF-8 makes dump throw the JSON library's own exception.
        std::string json = document_.dump();
        Pad(json, ' ');
        Pad(binary_, '\0');
        // 12 bytes of file header and 8 before each chunk: JSON padded to 104 and binary padded to
        // 12 give 12 + 8 + 104 + 8 + 12 = 144. Once this total is known to fit 32 bits, both chunk
        // sizes do too.
        const std::size_t length =
            12 + 8 + json.size() + (binary_.empty() ? 0 : 8 + binary_.size());
        if (length > std::numeric_limits<std::uint32_t>::max()) Refuse("it would pass 4 GiB");
        std::string out;
        out.reserve(length);
        out.append("glTF");
        AppendU32(out, 2);
        AppendU32(out, static_cast<std::uint32_t>(length));
        AppendU32(out, static_cast<std::uint32_t>(json.size()));
        out.append("JSON");
        out += json;
        if (!binary_.empty()) {
            AppendU32(out, static_cast<std::uint32_t>(binary_.size()));
            // The length of 4 takes in the literal's closing zero, which is part of the chunk's
            // type.
            out.append("BIN", 4);
            out += binary_;
        }
        return out;
    }

    const Model& model_;
    Json document_ = Json::object();
    Json views_ = Json::array();
    Json accessors_ = Json::array();
    std::string binary_;
    // From a list of surfaces to its place in meshOrder_, which is also its glTF mesh index.
    std::map<std::vector<int>, int> meshes_;
    std::vector<std::vector<int>> meshOrder_;
};

}  // namespace

// Throws std::invalid_argument, with the reason, for a model the builder refuses.
std::string WriteGlb(const Model& model) {
    return GlbBuilder(model).Build();
}

}  // namespace engine
