/*
 * Turns the JSON of project.json into a ProjectSettings value and refuses what does not fit
 * through ContentReader::Fail, with the open At scopes giving the path of the error. ParseProject
 * walks the sections in document order, but leaves the collision matrix until the layer names it
 * refers to are known. Sections owned by other modules go through two registries that
 * DeclareProjectSection fills, so a module must declare its section before a project holding it is
 * parsed. Such a section is passed to its check, if it has one, and then kept unchanged in
 * `extra`.
 */
#include "engine/content/project.h"

#include <fmt/core.h>
#include <fmt/ranges.h>

#include <map>
#include <set>

#include "engine/content/codec.h"
#include "engine/content/json_file.h"

namespace engine {
namespace {

constexpr const char* kProjectFile = "project.json";

// A static inside a function is built at its first use, so static initialisers in other source
// files can declare sections whatever order they run in. The set also keeps the names sorted and
// makes a repeated declaration harmless.
std::set<std::string>& DeclaredSections() {
    static std::set<std::string> sections = {"productName", "fixedTimeStep", "layers",
                                             "collisionMatrix", "scenes"};
    return sections;
}

// Built on first use for the same reason. A section declared without a check has no entry here.
std::map<std::string, ProjectSectionCheck>& SectionChecks() {
    static std::map<std::string, ProjectSectionCheck> checks;
    return checks;
}

// An empty name marks an unused slot, so searching for "" gives -1 rather than the first such
// slot.
int LayerIndex(const ProjectSettings& settings, const std::string& name) {
    for (int i = 0; i < LayerMask::kLayerCount; ++i) {
        if (!name.empty() && settings.layers[static_cast<std::size_t>(i)] == name) return i;
    }
    return -1;
}

// The caller opens the scope of the value first, so that the error names the right path.
std::string ReadText(const Json& in, ContentReader& reader) {
    if (!in.is_string()) reader.Fail("expected a text, got " + std::string(JsonKind(in)));
    return in.get<std::string>();
}

// The position in the list is the layer number. An empty text holds its place without naming the
// layer, so ["Default", "", "Ground"] puts Ground at 2 and leaves 1 unnamed.
void ReadLayers(ProjectSettings& settings, const Json& in, ContentReader& reader) {
    if (!in.is_array() || in.size() > LayerMask::kLayerCount) {
        reader.Fail("expected a list of at most 32 layer names");
    }
    // Removes the built-in names set by the constructor; otherwise a shorter list would leave some
    // of them in the slots after its end.
    settings.layers.fill({});
    std::set<std::string> seen;
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto scope = reader.At(i);
        std::string name = ReadText(in[i], reader);
        // Empty names are tested first and never reach the set, so several slots may stay unnamed.
        if (!name.empty() && !seen.insert(name).second)
            reader.Fail(fmt::format("layer '{}' is named twice", name));
        settings.layers[i] = std::move(name);
    }
}

// {"Character": ["Default", "Ground", "Character"], ...}: the layers each listed layer collides
// with. Unlisted layers collide with everything; the matrix must read the same both ways.
void ReadCollisionMatrix(ProjectSettings& settings, const Json& in, ContentReader& reader) {
    if (!in.is_object()) reader.Fail("expected an object of layer names to lists of layer names");
    // Tells authored rows from those still at the constructor's all ones; the passes below treat
    // the two differently.
    std::array<bool, LayerMask::kLayerCount> listed{};
    for (auto it = in.begin(); it != in.end(); ++it) {
        auto scope = reader.At(it.key());
        const int row = LayerIndex(settings, it.key());
        if (row < 0) reader.Fail(fmt::format("there is no layer named '{}'", it.key()));
        if (!it.value().is_array()) reader.Fail("expected a list of layer names");
        // Starts from no collisions, so a listed layer collides with just what its list names,
        // itself included: columns 0, 3 and 5 give 1 + 8 + 32 = 41.
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < it.value().size(); ++i) {
            auto item = reader.At(i);
            const std::string name = ReadText(it.value()[i], reader);
            const int column = LayerIndex(settings, name);
            if (column < 0) reader.Fail(fmt::format("there is no layer named '{}'", name));
            bits |= 1u << column;
        }
        settings.collisionMatrix[static_cast<std::size_t>(row)] = bits;
        listed[static_cast<std::size_t>(row)] = true;
    }
    // Needs all rows read first, since a row may disagree with one that comes later in the
    // document.
    for (int a = 0; a < LayerMask::kLayerCount; ++a) {
        for (int b = 0; b < LayerMask::kLayerCount; ++b) {
            if (listed[a] && listed[b] &&
                settings.LayersCollide(a, b) != settings.LayersCollide(b, a)) {
                reader.Fail(fmt::format("layers '{}' and '{}' collide one way but not the other",
                                        settings.layers[a], settings.layers[b]));
            }
            // An unlisted layer follows whatever the listed one says about it.
            if (listed[a] && !listed[b] && !settings.LayersCollide(a, b)) {
                // Unlisted rows begin with all bits set, so agreeing with a listed row takes
                // nothing but clearing. If listed layer 2 omits unlisted layer 5, row 5 loses bit
                // 2 and the pair is apart both ways.
                settings.collisionMatrix[static_cast<std::size_t>(b)] &= ~(1u << a);
            }
        }
    }
}

void ReadScenes(ProjectSettings& settings, const Json& in, ContentReader& reader) {
    if (!in.is_array()) reader.Fail("expected a list of scenes");
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto scope = reader.At(i);
        const Json& entry = in[i];
        // With both names present, a size of exactly 2 proves that there is no other key.
        if (!entry.is_object() || !entry.contains("name") || !entry.contains("file") ||
            entry.size() != 2) {
            reader.Fail("a scene is {\"name\": ..., \"file\": ...}");
        }
        SceneEntry scene;
        {
            auto at = reader.At("name");
            scene.name = ReadText(entry["name"], reader);
            if (scene.name.empty()) reader.Fail("a scene needs a name");
            // Looks among the entries already added, so the second of two equal names is the one
            // reported.
            if (settings.FindScene(scene.name))
                reader.Fail(fmt::format("scene '{}' is listed twice", scene.name));
        }
        auto at = reader.At("file");
        scene.file = ReadText(entry["file"], reader);
        // A test of the path's text; the scene file is not opened here.
        if (const std::string refused = CheckContentPath(scene.file); !refused.empty())
            reader.Fail(refused);
        settings.scenes.push_back(std::move(scene));
    }
}

}  // namespace

bool DeclareProjectSection(std::string name) {
    DeclaredSections().insert(std::move(name));
    return true;
}

// The check is stored before the name is moved into the set. Declaring the same section again with
// another check replaces the earlier one.
bool DeclareProjectSection(std::string name, ProjectSectionCheck check) {
    SectionChecks()[name] = check;
    return DeclareProjectSection(std::move(name));
}

std::vector<std::string> ProjectSections() {
    return {DeclaredSections().begin(), DeclaredSections().end()};
}

// These defaults hold for a project without "layers" or "collisionMatrix": the built-in names, and
// every pair colliding.
ProjectSettings::ProjectSettings() {
    layers = LayerNames::BuiltIn().All();
    collisionMatrix.fill(~0u);
}

// The pointer leads into `scenes`, so adding scenes may invalidate it.
const SceneEntry* ProjectSettings::FindScene(std::string_view name) const {
    for (const SceneEntry& scene : scenes) {
        if (scene.name == name) return &scene;
    }
    return nullptr;
}

// The range test also guards the shift, which is undefined for 32 or more. Row `a` alone is read;
// ReadCollisionMatrix keeps the two directions equal.
bool ProjectSettings::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= LayerMask::kLayerCount || b >= LayerMask::kLayerCount) return false;
    return (collisionMatrix[static_cast<std::size_t>(a)] >> b) & 1u;
}

ProjectSettings ParseProject(const Json& document, const std::filesystem::path& contentRoot) {
    // Errors need a reader; this one resolves no links.
    ContentReader reader(kProjectFile);
    if (!document.is_object()) reader.Fail("expected an object of project settings");

    ProjectSettings settings;
    settings.contentRoot = contentRoot;
    for (auto it = document.begin(); it != document.end(); ++it) {
        auto scope = reader.At(it.key());
        const std::string& key = it.key();
        const Json& value = it.value();
        if (key == "productName") {
            settings.productName = ReadText(value, reader);
        } else if (key == "fixedTimeStep") {
            settings.fixedTimeStep = ReadFloat(value, reader);
            // Written as a negation so that NaN is refused too: both range comparisons below are
            // false for NaN and would let it through.
            if (!(settings.fixedTimeStep > 0.0f))
                reader.Fail("the fixed time step must be greater than zero");
            if (settings.fixedTimeStep < kLeastFixedTimeStep ||
                settings.fixedTimeStep > kMostFixedTimeStep) {
                reader.Fail(fmt::format("the fixed time step must be from {} to {} seconds, not {}",
                                        kLeastFixedTimeStep, kMostFixedTimeStep,
                                        settings.fixedTimeStep));
            }
        } else if (key == "layers") {
            ReadLayers(settings, value, reader);
        } else if (key == "scenes") {
            ReadScenes(settings, value, reader);
        } else if (!DeclaredSections().count(key)) {
            reader.Fail(fmt::format("unknown section '{}' of the project; it may have {}", key,
                                    fmt::join(ProjectSections(), ", ")));
        } else if (key != "collisionMatrix") {
            // "collisionMatrix" is a declared section, so it gets past the unknown-key branch and
            // must be kept out of `extra` here; it is read after the loop.
            if (auto check = SectionChecks().find(key); check != SectionChecks().end())
                check->second(value, reader);
            settings.extra[key] = value;
        }
    }
    // The matrix names layers, so it is read once the layers are known.
    if (auto matrix = document.find("collisionMatrix"); matrix != document.end()) {
        auto scope = reader.At("collisionMatrix");
        ReadCollisionMatrix(settings, *matrix, reader);
    }
    return settings;
}

// ReadContentFile applies the symlink rule of ContentFile, so a project.json leading outside the
// content folder is refused.
ProjectSettings LoadProject(const std::filesystem::path& contentRoot) {
    return ParseProject(ReadContentFile(contentRoot, kProjectFile), contentRoot);
}

}  // namespace engine
