/*
 * Turns the bytes of a .glb file into an engine Model plus the named texture, material and mesh
 * assets that its lists refer to. ReadGlb checks the container and the JSON first, then lets
 * tinygltf parse with its file access stubbed out, and hands the result to a ModelReader, which
 * checks ranges and counts while it copies data out. The reader's stages share result_ and two
 * index tables, so they must run in order: textures, materials, meshes, nodes. Problems leave as a
 * ModelFileError with a JSON path, which the registered .glb importer rethrows as a ContentError
 * carrying the file's display name.
 */
#include "engine/render/gltf_import.h"

#include <fmt/core.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/content/content_error.h"
#include "engine/content/json_file.h"
#include "engine/render/gltf_parser.h"
#include "engine/render/imported_file.h"

namespace engine {
namespace {

// U32At and Load copy bytes straight into integers and floats without swapping them, so a
// big-endian build would misread both the header and the vertex data.
static_assert(std::endian::native == std::endian::little, "glTF's binary data is little-endian");

// Both tags are compared as little-endian words, so the first character sits in the lowest byte:
// 'g' is 0x67, the last two digits here.
constexpr std::uint32_t kMagic = 0x46546C67;      // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;  // "JSON"
// A model file larger than this is refused before it is read.
constexpr std::size_t kMaxModelFileBytes = std::size_t{1} << 28;

// An empty path means the file as a whole rather than a place in its JSON. Being noreturn, it lets
// callers go on after a failed check as though the condition held, and lets a branch that refuses
// leave its variables unset.
[[noreturn]] void Refuse(std::string path, std::string reason) {
    throw ModelFileError(std::move(path), std::move(reason));
}

// The copy through memcpy allows any alignment, since a chunk may start at an offset that is not a
// multiple of four. The caller must already know that four bytes exist at that offset.
std::uint32_t U32At(std::string_view bytes, std::size_t at) {
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The header and the chunks, checked before the parser sees them, so that a short or cut file
// says so. Returns the JSON chunk.
std::string_view CheckLayout(std::string_view bytes) {
    // The header is three 32-bit words: the tag at byte 0, the version at 4 and the whole file's
    // length at 8. This check is what lets the reads below go ahead.
    if (bytes.size() < 12)
        Refuse("", fmt::format("the file is {} bytes long, too short for a glTF binary file",
                               bytes.size()));
    if (U32At(bytes, 0) != kMagic)
        Refuse("", "the file is not a glTF binary file: it does not begin with \"glTF\"");
    if (const std::uint32_t version = U32At(bytes, 4); version != 2)
        Refuse("",
               fmt::format("the file is glTF binary version {}; only version 2 is read", version));
    // The two checks that follow leave length equal to bytes.size(), so the chunk loop can use it
    // as the real end of the data. A file with extra bytes is refused just like a cut one.
    const std::size_t length = U32At(bytes, 8);
    if (length > bytes.size())
        Refuse("", fmt::format("the file is truncated: its header says {} bytes, it has {}", length,
                               bytes.size()));
    if (length < bytes.size())
        Refuse("", fmt::format("the file goes on for {} bytes past the {} its header says",
                               bytes.size() - length, length));
    std::string_view json;
    int chunk = 0;
    for (std::size_t at = 12; at < length; ++chunk) {
        // The loop condition keeps at below length, so the subtraction cannot wrap. Eight bytes
        // are needed for a chunk's own length and type.
        if (length - at < 8)
            Refuse("", fmt::format("the file is truncated inside the header of chunk {}", chunk));
        const std::size_t chunkLength = U32At(bytes, at);
        // Comparing with what is left avoids adding to an untested length. In a 120-byte file the
        // first chunk starts at 12, leaving 120 - 12 - 8 = 100 bytes; a chunk of 100 fits and
        // moves at to 120, which ends the loop, while one of 101 is refused.
        if (chunkLength > length - at - 8)
            Refuse("", fmt::format("the file is truncated: chunk {} says {} bytes, {} are left",
                                   chunk, chunkLength, length - at - 8));
        // Only the first chunk has its type checked, because it must be the JSON. Later chunks are
        // only measured here.
        if (chunk == 0) {
            if (U32At(bytes, at + 4) != kJsonChunk)
                Refuse("", "the file's first chunk is not its JSON");
            // This is a view into the caller's bytes, not a copy, so it is good only as long as
            // they are.
            json = bytes.substr(at + 8, chunkLength);
        }
        at += 8 + chunkLength;
    }
    // No chunk was counted only if the file is exactly its 12-byte header.
    if (chunk == 0) Refuse("", "the file has no JSON chunk");
    return json;
}

// The comparison is case-sensitive, so a URI beginning "DATA:" counts as a reference to another
// file and is refused.
bool IsDataUri(const std::string& uri) {
    return uri.starts_with("data:");
}

// What the parser is not trusted with: files outside this one (which a model could name to read
// anything the game can), nesting too deep for the parser's recursion, and syntax errors, which
// the content's own JSON reader words better.
void CheckJson(std::string_view text) {
    // This document serves the checks alone and is dropped at the end; tinygltf parses the same
    // text again from the whole file.
    Json document;
    try {
        document = ParseJson(text, "");
    } catch (const ContentError& error) {
        // The reader's error is turned into a ModelFileError with the same path and reason, so
        // callers of ReadGlb meet one type for a refused file.
        Refuse(error.JsonPath(), error.Reason());
    }
    if (!document.is_object()) Refuse("", "the file's JSON is not an object");
    // Only these two lists are searched for URIs. A missing list, or one that is not an array, is
    // passed over here and left to the parser.
    for (const char* list : {"buffers", "images"}) {
        const auto found = document.find(list);
        if (found == document.end() || !found->is_array()) continue;
        for (std::size_t i = 0; i < found->size(); ++i) {
            const Json& entry = (*found)[i];
            if (!entry.is_object()) continue;
            // The parser copies the first byte of a buffer whatever its length.
            const auto length = entry.find("byteLength");
            // The first letter tells "buffers" from "images", as only buffers have their length
            // tested. Zero, negative numbers and fractions below one are refused; a length that is
            // missing or not a number goes on to the parser.
            if (*list == 'b' && length != entry.end() && length->is_number() && *length < 1)
                Refuse(fmt::format("/buffers/{}/byteLength", i), "a buffer holds at least a byte");
            // An entry without a URI is normal: a buffer may live in the file's binary chunk, and
            // an image in a buffer view.
            if (!entry.contains("uri") || !entry["uri"].is_string()) continue;
            const std::string uri = entry["uri"].get<std::string>();
            if (!IsDataUri(uri))
                Refuse(
                    fmt::format("/{}/{}/uri", list, i),
                    fmt::format("a .glb file holds its own data; it may not refer to '{}'", uri));
        }
    }
}

// Images inside data URIs, which the parser decodes and hands over here. Images in buffer
// views are read later, once their range is checked: the parser hands those over unchecked.
struct UriImages {
    // Keyed by the image's index in the glTF file, holding the still encoded PNG or JPEG bytes.
    // DecodeImage looks them up by the same index.
    std::map<int, std::vector<unsigned char>> bytes;
};

// Takes the place of tinygltf's own image decoding. Returning true reports success, so parsing
// continues without any pixels being decoded; that happens in DecodeImage, and only for images a
// material needs. The bytes are copied because the pointer belongs to the parser. The user pointer
// is the UriImages given to SetImageLoader.
bool KeepUriImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int,
                  const unsigned char* bytes, int size, void* user) {
    if (image->bufferView >= 0 || size < 0) return true;
    static_cast<UriImages*>(user)->bytes[index].assign(bytes, bytes + size);
    return true;
}

// No file but this one is ever read.
bool NoFile(const std::string&, void*) {
    return false;
}
std::string SamePath(const std::string& path, void*) {
    return path;
}
// The message ends in a newline so that FirstLine can cut it off cleanly from whatever the parser
// adds after it.
bool NoRead(std::vector<unsigned char>*, std::string* error, const std::string& path, void*) {
    if (error) *error += "a .glb file may not refer to '" + path + "'\n";
    return false;
}
bool NoWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// The parser may collect several messages in one string; only the first is shown. "a\nb" gives
// "a", and text without a newline is kept whole. Empty text, or text that starts with a newline,
// gives the stock sentence, so a refusal has a reason to show.
std::string FirstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? "the glTF parser refused the file" : line;
}

// The default stands for the two 4-byte types, float and unsigned int. Accessor compares the type
// with its caller's list before asking for a size, so no other type gets this far.
std::size_t ComponentSize(int componentType) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_BYTE:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return 1;
        case TINYGLTF_COMPONENT_TYPE_SHORT:
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
            return 2;
        default:
            return 4;
    }
}

// The default stands for VEC4. Matrix types do not reach it, because Accessor is only asked for
// scalars and vectors.
std::size_t ComponentCount(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return 1;
        case TINYGLTF_TYPE_VEC2:
            return 2;
        case TINYGLTF_TYPE_VEC3:
            return 3;
        default:
            return 4;
    }
}

const char* TypeName(int type) {
    switch (type) {
        case TINYGLTF_TYPE_SCALAR:
            return "SCALAR";
        case TINYGLTF_TYPE_VEC2:
            return "VEC2";
        case TINYGLTF_TYPE_VEC3:
            return "VEC3";
        case TINYGLTF_TYPE_VEC4:
            return "VEC4";
        default:
            return "matrix";
    }
}

// T must be trivially copyable. Going through memcpy matters because offsets and strides come from
// the file and need not suit T's alignment.
template <class T>
T Load(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// One component as a float: normalised integers map onto [0, 1].
float ReadComponent(const unsigned char* at, int componentType, bool normalized) {
    switch (componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? at[0] / 255.0f : at[0];
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            const auto value = Load<std::uint16_t>(at);
            return normalized ? value / 65535.0f : value;
        }
        default:
            return Load<float>(at);
    }
}

// The elements of an accessor, checked to lie inside their buffer.
struct Elements {
    // Points into the parsed model's buffer and owns nothing, so an Elements must not outlive that
    // model.
    const unsigned char* first = nullptr;
    std::size_t stride = 0;
    // Zero means that the attribute is absent. A present one has at least one element, because
    // Accessor refuses empty accessors.
    std::size_t count = 0;
    int componentType = 0;
    bool normalized = false;

    // Neither argument is checked. With a stride of 32 and float components, component 1 of
    // element 2 lies at first + 64 + 4.
    const unsigned char* At(std::size_t i, std::size_t component) const {
        return first + i * stride + component * ComponentSize(componentType);
    }
    float Float(std::size_t i, std::size_t component) const {
        return ReadComponent(At(i, component), componentType, normalized);
    }
    std::uint32_t Index(std::size_t i) const {
        switch (componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                return *At(i, 0);
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT:
                return Load<std::uint16_t>(At(i, 0));
            default:
                return Load<std::uint32_t>(At(i, 0));
        }
    }
};

// glTF is right-handed and the engine left-handed, both with y up and the model's front along
// +z: mirroring x maps one onto the other. The mirror turns the winding of every triangle round
// and the handedness of every tangent frame, so those flip too.
Vector3 Mirrored(Vector3 v) {
    return {-v.x, v.y, v.z};
}
// A mirrored rotation keeps its turn about x and reverses those about y and z, hence the two
// signs. Applying either Mirrored twice gives the value back, and a scale needs no such function
// because scaling along the axes is unaffected by mirroring one of them.
Quaternion Mirrored(Quaternion q) {
    return {q.x, -q.y, -q.z, q.w};
}

bool Finite(std::initializer_list<float> values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The name a part goes by: its own where it is usable and unique among its kind, else its index.
std::vector<std::string> PartNames(const std::vector<std::string>& names) {
    std::map<std::string, int> uses;
    for (const std::string& name : names) ++uses[name];
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const bool usable =
            !name.empty() && name.find_first_of("#/") == std::string::npos &&
            !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
        chosen.push_back(usable && uses[name] == 1 ? name : std::to_string(i));
    }
    return chosen;
}

// Keeps empty and repeated names in their places, so that the output of PartNames can be indexed
// like the glTF list.
template <class T>
std::vector<std::string> NamesOf(const std::vector<T>& list) {
    std::vector<std::string> names;
    for (const T& entry : list) names.push_back(entry.name);
    return names;
}

// A column-major 4×4 transform as translation, rotation and scale (without skew).
void Decompose(const std::vector<double>& m, Vector3& t, Quaternion& r, Vector3& s) {
    const auto f = [&](int i) { return static_cast<float>(m[static_cast<std::size_t>(i)]); };
    t = {f(12), f(13), f(14)};
    const Vector3 c0{f(0), f(1), f(2)}, c1{f(4), f(5), f(6)}, c2{f(8), f(9), f(10)};
    s = {c0.Magnitude(), c1.Magnitude(), c2.Magnitude()};
    // Lengths cannot show a reflection, but a negative determinant does. Putting it all on x
    // leaves a pure rotation. Scales (2, -3, 4) on the diagonal give lengths (2, 3, 4), then s =
    // (-2, 3, 4); the columns become (-1, 0, 0), (0, -1, 0), (0, 0, 1), a half turn about z, which
    // multiplies back to the same matrix.
    if (Vector3::Dot(Vector3::Cross(c0, c1), c2) < 0) s.x = -s.x;
    // A flattened axis leaves no direction to recover, and dividing by its zero length would put
    // NaNs into the rotation.
    if (s.x == 0 || s.y == 0 || s.z == 0) {
        r = Quaternion::Identity();
        return;
    }
    const Vector3 x = c0 / s.x, y = c1 / s.y, z = c2 / s.z;  // the rotation's columns
    const float trace = x.x + y.y + z.z;
    // The four cases find a quaternion component that is not small and divide by four times it, so
    // k stays well away from zero. The identity has trace 3, giving k = 4 and w = 1. The half turn
    // above has trace -1 and falls to the last case, where k = 4 and z = 1.
    if (trace > 0) {
        const float k = 2 * std::sqrt(trace + 1);
        r = {(y.z - z.y) / k, (z.x - x.z) / k, (x.y - y.x) / k, k / 4};
    } else if (x.x > y.y && x.x > z.z) {
        const float k = 2 * std::sqrt(1 + x.x - y.y - z.z);
        r = {k / 4, (y.x + x.y) / k, (z.x + x.z) / k, (y.z - z.y) / k};
    } else if (y.y > z.z) {
        const float k = 2 * std::sqrt(1 + y.y - x.x - z.z);
        r = {(y.x + x.y) / k, k / 4, (z.y + y.z) / k, (z.x - x.z) / k};
    } else {
        const float k = 2 * std::sqrt(1 + z.z - x.x - y.y);
        r = {(z.x + x.z) / k, (z.y + y.z) / k, k / 4, (x.y - y.x) / k};
    }
    // Rounding, or skew in the matrix, can leave the result slightly off unit length.
    r = r.Normalized();
}

// Turns a parsed file into the model and its parts, checking as it goes.
class ModelReader {
public:
    // The three arguments are kept by reference and must outlive the reader. A reader is good for
    // one Read, which moves its result out and leaves the running counts where they were.
    ModelReader(const tinygltf::Model& gltf, const UriImages& uriImages, const GlbLimits& limits)
        : gltf_(gltf), uriImages_(uriImages), limits_(limits) {}

    // The order matters: the model must exist before anything is added to it, ReadMaterials looks
    // textures up in textureParts_, and ReadNodes takes surface lists from meshSurfaces_.
    ImportedModel Read() {
        CheckVersionAndExtensions();
        result_.model = std::make_unique<Model>();
        ReadTextures();
        ReadMaterials();
        ReadMeshes();
        ReadNodes();
        return std::move(result_);
    }

private:
    void CheckVersionAndExtensions() const {
        // The dot in the prefix lets any 2.x through, but not a version such as "20.0".
        if (!gltf_.asset.version.starts_with("2."))
            Refuse("/asset/version",
                   fmt::format("the file is glTF {}; only glTF 2 is read", gltf_.asset.version));
        // Only extensions the file calls required stop the import, and the message names the first
        // of them. Those it merely uses are not looked at.
        if (!gltf_.extensionsRequired.empty())
            Refuse("/extensionsRequired/0",
                   fmt::format("the file needs the extension {}, which is not read",
                               gltf_.extensionsRequired.front()));
    }

    // Looks up an index that came from the file. The path is where that index stands, not the
    // entry it points to, so the error leads to the wrong reference. Negative values, which
    // tinygltf uses for an absent index, are refused too, so optional references must be tested
    // beforehand.
    template <class T>
    const T& Entry(const std::vector<T>& list, int index, const std::string& path,
                   const char* what) const {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size())
            Refuse(path, fmt::format("there is no {} {}", what, index));
        return list[static_cast<std::size_t>(index)];
    }

    // The bytes of a buffer view, checked to lie inside its buffer.
    std::string_view ViewBytes(int index, const std::string& path) const {
        const tinygltf::BufferView& view = Entry(gltf_.bufferViews, index, path, "buffer view");
        const std::string at = fmt::format("/bufferViews/{}", index);
        const tinygltf::Buffer& buffer =
            Entry(gltf_.buffers, view.buffer, at + "/buffer", "buffer");
        const std::size_t size = buffer.data.size();
        // Written as a subtraction because offset plus length could wrap. With 100 bytes in the
        // buffer and an offset of 90, a length of 20 is compared with the 10 that remain and
        // refused.
        if (view.byteOffset > size || view.byteLength > size - view.byteOffset)
            Refuse(at, fmt::format("its {} bytes from byte {} run past the end of buffer {}, "
                                   "which has {}",
                                   view.byteLength, view.byteOffset, view.buffer, size));
        return {reinterpret_cast<const char*>(buffer.data.data()) + view.byteOffset,
                view.byteLength};
    }

    // Here path names whatever uses the accessor, and is put into the messages; the location
    // reported is mostly the accessor's own. The types allowed are the caller's choice, and the
    // size helpers and ReadComponent rely on that list having been enforced.
    Elements Accessor(int index, int type, std::initializer_list<int> componentTypes,
                      const std::string& path) const {
        const tinygltf::Accessor& accessor = Entry(gltf_.accessors, index, path, "accessor");
        const std::string at = fmt::format("/accessors/{}", index);
        if (accessor.sparse.isSparse) Refuse(at + "/sparse", "sparse accessors are not read");
        if (accessor.type != type)
            Refuse(at + "/type", fmt::format("{} needs a {} accessor", path, TypeName(type)));
        if (std::find(componentTypes.begin(), componentTypes.end(), accessor.componentType) ==
            componentTypes.end())
            Refuse(at + "/componentType",
                   fmt::format("{} cannot be read from components of type {}", path,
                               accessor.componentType));
        if (accessor.bufferView < 0) Refuse(at, "an accessor without a buffer view is not read");
        // glTF wants at least one; an empty accessor would also make an empty buffer view.
        if (accessor.count < 1) Refuse(at + "/count", "an accessor holds at least one element");
        const std::string_view view = ViewBytes(accessor.bufferView, at + "/bufferView");
        const std::size_t element = ComponentSize(accessor.componentType) * ComponentCount(type);
        const std::size_t declared =
            gltf_.bufferViews[static_cast<std::size_t>(accessor.bufferView)].byteStride;
        // A declared stride of zero means tightly packed elements. A longer one interleaves
        // several attributes in one view; one shorter than an element is refused.
        const std::size_t stride = declared == 0 ? element : declared;
        if (stride < element)
            Refuse(fmt::format("/bufferViews/{}/byteStride", accessor.bufferView),
                   fmt::format("a stride of {} bytes is shorter than an element of {}", stride,
                               element));
        // The last element needs only its own bytes, not a full stride. For 12-byte elements with
        // stride 16 in a 28-byte view, (28 - 12) / 16 = 1, so two elements fit and a third is
        // refused. Testing offset and first element beforehand keeps the subtractions from
        // wrapping, and dividing avoids a product that could overflow.
        if (accessor.byteOffset > view.size() || view.size() - accessor.byteOffset < element ||
            (accessor.count - 1) > (view.size() - accessor.byteOffset - element) / stride)
            Refuse(at, fmt::format("its {} elements run past the end of buffer view {}",
                                   accessor.count, accessor.bufferView));
        return {reinterpret_cast<const unsigned char*>(view.data()) + accessor.byteOffset, stride,
                accessor.count, accessor.componentType, accessor.normalized};
    }

    void ReadTextures() {
        const std::vector<std::string> names = PartNames(NamesOf(gltf_.textures));
        // One slot for each glTF texture, null until a material asks for it; ones no material uses
        // as base colour stay null and are not decoded.
        textureParts_.assign(gltf_.textures.size(), nullptr);
        // Only base-colour textures are read; the others (normal maps and the like) are left.
        for (std::size_t m = 0; m < gltf_.materials.size(); ++m) {
            const int index = gltf_.materials[m].pbrMetallicRoughness.baseColorTexture.index;
            if (index < 0) continue;
            const std::string path =
                fmt::format("/materials/{}/pbrMetallicRoughness/baseColorTexture/index", m);
            Entry(gltf_.textures, index, path, "texture");
            const auto t = static_cast<std::size_t>(index);
            // Materials may share a texture; it is decoded once and becomes one part, placed where
            // the first material using it stands.
            if (textureParts_[t]) continue;
            auto texture = std::make_unique<Texture2D>();
            DecodeImage(gltf_.textures[t].source, fmt::format("/textures/{}/source", t), *texture);
            // The asset keeps the file's name even when that is repeated, while the part below
            // needs the unique one from PartNames.
            texture->SetName(gltf_.textures[t].name.empty() ? names[t] : gltf_.textures[t].name);
            // The raw pointer and the model's reference are taken before the unique_ptr is moved
            // into the parts. The move passes on ownership without moving the texture, so both
            // still refer to it.
            textureParts_[t] = texture.get();
            result_.model->textures.emplace_back(*texture);
            result_.parts.push_back({"textures/" + names[t], std::move(texture)});
        }
    }

    void DecodeImage(int index, const std::string& path, Texture2D& texture) const {
        const tinygltf::Image& image = Entry(gltf_.images, index, path, "image");
        const std::string at = fmt::format("/images/{}", index);
        std::string_view bytes;
        if (image.bufferView >= 0) {
            bytes = ViewBytes(image.bufferView, at + "/bufferView");
        } else if (auto kept = uriImages_.bytes.find(index); kept != uriImages_.bytes.end()) {
            bytes = {reinterpret_cast<const char*>(kept->second.data()), kept->second.size()};
        } else {
            Refuse(at, "the image has no data in the file");
        }
        // The format is judged by the leading bytes; the type the file declares is not consulted.
        // Anything else is refused before LoadImage sees it.
        const bool png = bytes.starts_with("\x89PNG");
        const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
        if (!png && !jpeg) Refuse(at, "the image is neither PNG nor JPEG");
        std::string error;
        if (!texture.LoadImage({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                               &error))
            Refuse(at, error);
    }

    void ReadMaterials() {
        const std::vector<std::string> names = PartNames(NamesOf(gltf_.materials));
        for (std::size_t m = 0; m < gltf_.materials.size(); ++m) {
            const tinygltf::Material& source = gltf_.materials[m];
            const std::vector<double>& factor = source.pbrMetallicRoughness.baseColorFactor;
            if (factor.size() != 4)
                Refuse(fmt::format("/materials/{}/pbrMetallicRoughness/baseColorFactor", m),
                       "a base colour factor has four numbers");
            auto material = std::make_unique<Material>();
            material->SetName(source.name.empty() ? names[m] : source.name);
            material->SetColor(Material::kBaseColor,
                               {static_cast<float>(factor[0]), static_cast<float>(factor[1]),
                                static_cast<float>(factor[2]), static_cast<float>(factor[3])});
            Model::ModelMaterial entry;
            entry.material = *material;
            if (const int t = source.pbrMetallicRoughness.baseColorTexture.index; t >= 0) {
                // No range check is needed: ReadTextures has already refused bad indices and
                // filled the slot of each texture that a material names.
                Texture2D* texture = textureParts_[static_cast<std::size_t>(t)];
                entry.baseColorTexture = texture;
                material->SetTexture(Material::kBaseMap, texture);
            }
            result_.model->materials.push_back(entry);
            result_.parts.push_back({"materials/" + names[m], std::move(material)});
        }
    }

    // One glTF mesh becomes one surface for each of its primitives, and meshSurfaces_[m] lists
    // their places in the model for the nodes that use mesh m. With two primitives, "Car" yields
    // assets "Car 0" and "Car 1" as parts "meshes/Car/0" and "meshes/Car/1"; with one it yields
    // "Car" as "meshes/Car".
    void ReadMeshes() {
        const std::vector<std::string> names = PartNames(NamesOf(gltf_.meshes));
        meshSurfaces_.resize(gltf_.meshes.size());
        for (std::size_t m = 0; m < gltf_.meshes.size(); ++m) {
            const tinygltf::Mesh& source = gltf_.meshes[m];
            for (std::size_t p = 0; p < source.primitives.size(); ++p) {
                const std::string path = fmt::format("/meshes/{}/primitives/{}", m, p);
                const tinygltf::Primitive& primitive = source.primitives[p];
                if (primitive.material >= 0)
                    Entry(gltf_.materials, primitive.material, path + "/material", "material");
                auto mesh = ReadPrimitive(primitive, path);
                const bool several = source.primitives.size() > 1;
                const std::string own = source.name.empty() ? names[m] : source.name;
                mesh->SetName(several ? own + " " + std::to_string(p) : own);
                // The size before the push below is the index the new surface will get.
                meshSurfaces_[m].push_back(static_cast<int>(result_.model->surfaces.size()));
                // A material of -1 is stored as it is, for a surface without one; other values
                // were checked above.
                result_.model->surfaces.push_back({*mesh, primitive.material});
                // Appended piece by piece: GCC's release build misreads a chain of string
                // concatenations here as overlapping copies (-Wrestrict).
                std::string part = "meshes/" + names[m];
                if (several) part.append("/").append(std::to_string(p));
                result_.parts.push_back({std::move(part), std::move(mesh)});
            }
        }
    }

    int Attribute(const tinygltf::Primitive& primitive, const char* name) const {
        const auto found = primitive.attributes.find(name);
        return found == primitive.attributes.end() ? -1 : found->second;
    }

    // Primitives may share accessors, so what they read is counted, not just what the file has.
    void Spend(std::size_t elements, const std::string& path) {
        // Ten primitives sharing an accessor of 1000 vertices cost 10,000, as each gets its own
        // copy. Call this before allocating, so that a small file cannot ask for huge arrays.
        elements_ += elements;
        if (elements_ > limits_.elements)
            Refuse(path, fmt::format("the primitives read more than {} vertices and indices in all",
                                     limits_.elements));
    }

    std::unique_ptr<Mesh> ReadPrimitive(const tinygltf::Primitive& primitive,
                                        const std::string& path) {
        if (primitive.mode != -1 && primitive.mode != TINYGLTF_MODE_TRIANGLES)
            Refuse(path + "/mode", fmt::format("only triangles are read, not primitives of mode {}",
                                               primitive.mode));
        const std::string attributes = path + "/attributes/";
        const int positionAccessor = Attribute(primitive, "POSITION");
        if (positionAccessor < 0) Refuse(attributes + "POSITION", "a primitive needs positions");
        const Elements positions =
            Accessor(positionAccessor, TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT},
                     attributes + "POSITION");
        // Triangles hold their indices as int, so each vertex number must fit in one.
        if (positions.count > static_cast<std::size_t>(INT_MAX))
            Refuse(attributes + "POSITION", "a mesh holds at most 2³¹ − 1 vertices");
        const std::size_t count = positions.count;
        Spend(count, attributes + "POSITION");
        // Reads an optional attribute. An absent one comes back with a count of zero; a present
        // one must match the vertex count, which lets the loops below index all of them with the
        // same i. Only texture coordinates are offered integer types, hence the wording of the
        // last refusal.
        const auto perVertex = [&](const char* name, int type,
                                   std::initializer_list<int> componentTypes) {
            const int index = Attribute(primitive, name);
            if (index < 0) return Elements{};
            Elements elements = Accessor(index, type, componentTypes, attributes + name);
            if (elements.count != count)
                Refuse(attributes + name,
                       fmt::format("{} entries for {} vertices", elements.count, count));
            if (elements.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT && !elements.normalized)
                Refuse(attributes + name, "integer texture coordinates must be normalised");
            return elements;
        };
        const Elements normals =
            perVertex("NORMAL", TINYGLTF_TYPE_VEC3, {TINYGLTF_COMPONENT_TYPE_FLOAT});
        const Elements tangents =
            perVertex("TANGENT", TINYGLTF_TYPE_VEC4, {TINYGLTF_COMPONENT_TYPE_FLOAT});
        const Elements uv =
            perVertex("TEXCOORD_0", TINYGLTF_TYPE_VEC2,
                      {TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE,
                       TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT});

        std::vector<Vector3> vertices(count);
        for (std::size_t i = 0; i < count; ++i) {
            const Vector3 v{positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2)};
            if (!Finite({v.x, v.y, v.z}))
                Refuse(attributes + "POSITION", fmt::format("vertex {} is not a finite point", i));
            vertices[i] = Mirrored(v);
        }
        auto mesh = std::make_unique<Mesh>();
        mesh->SetVertices(std::move(vertices));
        mesh->SetTriangles(ReadTriangles(primitive, path, count));
        if (normals.count) {
            std::vector<Vector3> list(count);
            for (std::size_t i = 0; i < count; ++i)
                list[i] = Mirrored(
                    Vector3{normals.Float(i, 0), normals.Float(i, 1), normals.Float(i, 2)});
            mesh->SetNormals(std::move(list));
        }
        if (tangents.count) {
            // Besides mirroring x, w changes sign because it gives the handedness of the tangent
            // frame: (0.6, 0.8, 0, 1) becomes (-0.6, 0.8, 0, -1).
            std::vector<Vector4> list(count);
            for (std::size_t i = 0; i < count; ++i)
                list[i] = {-tangents.Float(i, 0), tangents.Float(i, 1), tangents.Float(i, 2),
                           -tangents.Float(i, 3)};
            mesh->SetTangents(std::move(list));
        }
        if (uv.count) {
            std::vector<Vector2> list(count);
            // glTF counts v from the top of the image and the engine from the bottom, so 0.25
            // becomes 0.75.
            for (std::size_t i = 0; i < count; ++i) list[i] = {uv.Float(i, 0), 1 - uv.Float(i, 1)};
            mesh->SetUV(std::move(list));
        }
        mesh->RecalculateBounds();
        return mesh;
    }

    std::vector<int> ReadTriangles(const tinygltf::Primitive& primitive, const std::string& path,
                                   std::size_t vertexCount) {
        std::vector<int> triangles;
        // Without indices, each three vertices in a row form a triangle. They were already counted
        // as vertices, so Spend is not called again.
        if (primitive.indices < 0) {
            if (vertexCount % 3 != 0)
                Refuse(path, fmt::format("{} vertices without indices make no whole triangles",
                                         vertexCount));
            triangles.resize(vertexCount);
            for (std::size_t i = 0; i < vertexCount; ++i) triangles[i] = static_cast<int>(i);
        } else {
            const Elements indices = Accessor(
                primitive.indices, TINYGLTF_TYPE_SCALAR,
                {TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE, TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT,
                 TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT},
                path + "/indices");
            if (indices.count % 3 != 0)
                Refuse(path + "/indices",
                       fmt::format("{} indices make no whole triangles", indices.count));
            Spend(indices.count, path + "/indices");
            triangles.resize(indices.count);
            for (std::size_t i = 0; i < indices.count; ++i) {
                const std::uint32_t index = indices.Index(i);
                // Tested while still unsigned. Since the vertex count fits in an int, the cast
                // below cannot change an index that passes.
                if (index >= vertexCount)
                    Refuse(path + "/indices", fmt::format("index {} is {}, past the {} vertices", i,
                                                          index, vertexCount));
                triangles[i] = static_cast<int>(index);
            }
        }
        // Mirroring the vertices turned each triangle's winding round, and swapping two corners
        // turns it back, so (0, 1, 2) becomes (0, 2, 1). Without this, front faces would become
        // back faces.
        for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
            std::swap(triangles[t + 1], triangles[t + 2]);
        return triangles;
    }

    void ReadNodes() {
        const std::size_t count = gltf_.nodes.size();
        // glTF lists each node's children while the model stores each node's parent, so the first
        // pass inverts the links. -1 marks a root.
        std::vector<int> parents(count, -1);
        for (std::size_t n = 0; n < count; ++n) {
            const tinygltf::Node& source = gltf_.nodes[n];
            const std::string path = fmt::format("/nodes/{}", n);
            for (std::size_t c = 0; c < source.children.size(); ++c) {
                const std::string at = fmt::format("{}/children/{}", path, c);
                const int child = source.children[c];
                Entry(gltf_.nodes, child, at, "node");
                // A node may be claimed once. This refuses a second parent, the same child listed
                // twice by one parent, and a node that is its own child.
                if (parents[static_cast<std::size_t>(child)] != -1 ||
                    static_cast<std::size_t>(child) == n)
                    Refuse(at, fmt::format("node {} cannot have this parent too", child));
                parents[static_cast<std::size_t>(child)] = static_cast<int>(n);
            }
        }
        // With single parents assured, longer loops remain possible: nodes 0 and 1 listing each
        // other give parents {1, 0}, which passes the check above.
        if (const int loop = FindParentLoop(parents); loop >= 0)
            Refuse(fmt::format("/nodes/{}", loop), "the nodes' children go round in a loop");
        // Nodes keep their order from the file, so parent indices need no translation. A parent
        // may therefore come after its child.
        for (std::size_t n = 0; n < count; ++n)
            result_.model->nodes.push_back(ReadNode(n, parents[n]));
    }

    Model::Node ReadNode(std::size_t n, int parent) {
        const tinygltf::Node& source = gltf_.nodes[n];
        const std::string path = fmt::format("/nodes/{}", n);
        Model::Node node;
        node.name = source.name;
        node.parent = parent;
        if (source.mesh >= 0) {
            Entry(gltf_.meshes, source.mesh, path + "/mesh", "mesh");
            node.surfaces = meshSurfaces_[static_cast<std::size_t>(source.mesh)];
            // Counted over all nodes, because many can draw one mesh: 100 nodes using a mesh of 50
            // surfaces make 5000.
            nodeSurfaces_ += node.surfaces.size();
            if (nodeSurfaces_ > limits_.nodeSurfaces)
                Refuse(path + "/mesh", fmt::format("the nodes draw more than {} surfaces in all",
                                                   limits_.nodeSurfaces));
        }
        // Tells whether the file gave this value. An empty list means it did not and the default
        // stays; any other wrong length is refused, so the fixed indices used below exist.
        const auto sized = [&](const std::vector<double>& list, std::size_t size, const char* key) {
            if (!list.empty() && list.size() != size)
                Refuse(path + "/" + key, fmt::format("{} holds {} numbers", key, size));
            return !list.empty();
        };
        const auto f = [](double value) { return static_cast<float>(value); };
        // Only what the file says is mirrored: the defaults are their own mirror images, and
        // mirroring them would only make negative zeros.
        Vector3 position = Vector3::Zero(), scale = Vector3::One();
        Quaternion rotation = Quaternion::Identity();
        // Where a matrix is given it decides alone, and translation, rotation and scale are not
        // looked at.
        if (sized(source.matrix, 16, "matrix")) {
            Decompose(source.matrix, position, rotation, scale);
            position = Mirrored(position);
            rotation = Mirrored(rotation);
        } else {
            if (sized(source.translation, 3, "translation"))
                position = Mirrored(Vector3{f(source.translation[0]), f(source.translation[1]),
                                            f(source.translation[2])});
            if (sized(source.rotation, 4, "rotation"))
                rotation = Mirrored(Quaternion{f(source.rotation[0]), f(source.rotation[1]),
                                               f(source.rotation[2]), f(source.rotation[3])});
            if (sized(source.scale, 3, "scale"))
                scale = {f(source.scale[0]), f(source.scale[1]), f(source.scale[2])};
        }
        // This comes before the length test because comparisons with NaN are false, so a NaN
        // rotation would pass that test and be kept.
        if (!Finite({position.x, position.y, position.z, rotation.x, rotation.y, rotation.z,
                     rotation.w, scale.x, scale.y, scale.z}))
            Refuse(path, "the node's transform is not made of finite numbers");
        // A rotation as good as unit is kept as the file has it, bit for bit.
        if (std::fabs(Quaternion::Dot(rotation, rotation) - 1) > 1e-4f) {
            if (Quaternion::Dot(rotation, rotation) < 1e-12f)
                Refuse(path + "/rotation", "a rotation cannot be all zero");
            rotation = rotation.Normalized();
        }
        node.localPosition = position;
        node.localRotation = rotation;
        node.localScale = scale;
        return node;
    }

    const tinygltf::Model& gltf_;
    const UriImages& uriImages_;
    const GlbLimits& limits_;
    std::size_t elements_ = 0;
    std::size_t nodeSurfaces_ = 0;
    ImportedModel result_;
    // Indexed by glTF texture, pointing at assets that result_.parts owns.
    std::vector<Texture2D*> textureParts_;
    // Indexed by glTF mesh; the numbers are positions in the model's surfaces. A mesh without
    // primitives has an empty list.
    std::vector<std::vector<int>> meshSurfaces_;
};

// ReadGlb knows no file name, so its refusals are given one here. The file's bytes end with the
// try block while the imported model lives on, so nothing in the result may point into them.
std::unique_ptr<Asset> ImportModelFile(const AssetImport& import) {
    ImportedModel imported;
    try {
        const std::vector<std::uint8_t> bytes = ReadImportedFile(import, kMaxModelFileBytes);
        imported = ReadGlb({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    } catch (const ModelFileError& refused) {
        throw ContentError(import.displayName, refused.JsonPath(), refused.Reason());
    }
    for (ImportedPart& part : imported.parts) import.AddPart(part.name, std::move(part.asset));
    // The move is spelled out because a member is returned, not a local variable, and a unique_ptr
    // cannot be copied.
    return std::move(imported.model);
}

// Initialising this constant is what registers the importer, as a side effect before the program
// needs it; the value itself is not read.
[[maybe_unused]] const bool kGlbImporter = RegisterAssetImporter(".glb", ImportModelFile);

}  // namespace

ImportedModel ReadGlb(std::string_view bytes, const GlbLimits& limits) {
    // Must come before the parser runs, which relies on these checks for file references, nesting
    // depth and empty buffers.
    CheckJson(CheckLayout(bytes));
    tinygltf::TinyGLTF parser;
    UriImages uriImages;
    parser.SetImageLoader(&KeepUriImage, &uriImages);
    // Replaces the parser's file access, so that a reference which still reached it would fail
    // instead of opening a file.
    parser.SetFsCallbacks({&NoFile, &SamePath, &NoRead, &NoWrite, nullptr});
    tinygltf::Model gltf;
    std::string error, warning;
    bool parsed = false;
    try {
        // The cast loses nothing: CheckLayout has made sure that the size equals the 32-bit length
        // in the header.
        parsed = parser.LoadBinaryFromMemory(&gltf, &error, &warning,
                                             reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned int>(bytes.size()));
    } catch (const std::exception& thrown) {
        // The parser has places that throw rather than report; whatever they are, the file is
        // refused, not the game.
        Refuse("", std::string("the glTF parser cannot read the file: ") + thrown.what());
    }
    if (!parsed) Refuse("", FirstLine(error));
    // The reader is a temporary that lives until the end of this statement, within the lifetime of
    // the locals it refers to. Warnings from the parser are dropped.
    return ModelReader(gltf, uriImages, limits).Read();
}

}  // namespace engine
