/*
 * Fills registered C++ objects from JSON and writes them back field by field, turning links
 * between objects into text and back. A read opens a Scope for each key, finds the field along the
 * type's base chain and hands the value to that field's accessor, which gets the reader itself and
 * so can read nested values. These reads share one path, so a failure at any depth can name its
 * file and JSON pointer, provided the Scope is still alive. A write walks the type's lineage
 * through the same accessors, and its links carry prefixes that ResolveLink recognizes.
 */
#include "engine/content/content_io.h"

#include <fmt/core.h>

#include <charconv>
#include <nlohmann/json.hpp>

#include "engine/content/asset_database.h"
#include "engine/content/codec.h"
#include "engine/content/json_file.h"
#include "engine/core/engine_core.h"
#include "engine/core/type_registry.h"
#include "engine/math/layer_mask.h"

namespace engine {
namespace {

constexpr std::string_view kAssetPrefix = "asset:";
constexpr std::string_view kTemplatePrefix = "template:";
// Clones link to objects outside the copied subtree by identity; never written to files.
constexpr std::string_view kLiveObjectPrefix = "@object:";

// Strict "slot:generation": "12:3" is slot 12, generation 3, while "12", "12:" and "12:3x" all
// give null.
Object* ParseLiveObject(std::string_view text) {
    std::uint32_t slot = 0, generation = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [colon, e1] = std::from_chars(begin, end, slot);
    if (e1 != std::errc() || colon == end || *colon != ':') return nullptr;
    auto [rest, e2] = std::from_chars(colon + 1, end, generation);
    if (e2 != std::errc() || rest != end) return nullptr;
    return ObjectTable::Find(ObjectId{slot, generation});
}

// Climbs from the most derived type to its bases, so a derived field hides a base field of the
// same name. The declaring type comes back too, because ReadFields needs it to find the owner
// pointer.
std::pair<const TypeInfo*, const FieldInfo*> FindField(const TypeInfo& type,
                                                       std::string_view name) {
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        for (const FieldInfo& field : t->Fields()) {
            if (field.name == name) return {t, &field};
        }
    }
    return {nullptr, nullptr};
}

}  // namespace

// Tokens are stored raw and escaped only here: "objects" then "a/b" gives "/objects/a~1b". At the
// root of the document the result is empty.
std::string ContentReader::JsonPath() const {
    std::string path;
    for (const std::string& token : path_) {
        path += '/';
        path += EscapeJsonPointerToken(token);
    }
    return path;
}

EngineCore& ContentReader::GetEngine() const {
    // Thrown inside a codec, this is caught by ReadField and becomes a ContentError at the field
    // being read.
    if (!engine_) throw std::logic_error(file_ + " is read outside an engine");
    return *engine_;
}

const LayerNames& ContentReader::Layers() const {
    return engine_ ? engine_->Layers() : LayerNames::BuiltIn();
}

AssetDatabase& ContentReader::Assets() {
    // A reader without an engine and an engine without an asset database end in the same refusal.
    AssetDatabase* assets = engine_ ? engine_->Services().Get<AssetDatabase>() : nullptr;
    if (!assets) Fail("links to assets and templates cannot be followed in this file");
    return *assets;
}

// The path is taken at the moment of the call, so call this while the Scope of the offending value
// is open.
void ContentReader::Fail(const std::string& reason) const {
    throw ContentError(file_, JsonPath(), reason);
}

Object* ContentReader::ResolveLocal(std::string_view id, std::string_view) {
    Fail(fmt::format("'#{}' links to an object of the same file, which this file cannot have", id));
}

Object* ContentReader::ResolveLink(std::string_view text, const LinkType& type) {
    if (text.empty()) return nullptr;
    // A target whose file cannot be read is an error of this file, at this link: the missing
    // file itself has no place to point at.
    const auto load = [&](auto&& loader) -> Object* {
        // Only the unreadable-file error is translated. A linked file that was read and refused
        // keeps its own ContentError, which already names the place inside that file.
        try {
            return &loader();
        } catch (const ContentFileError& unreadable) {
            Fail(fmt::format("'{}' links to {}: {}", text, unreadable.File(), unreadable.Reason()));
        }
    };
    Object* target = nullptr;
    if (text.starts_with('#')) {
        const std::string_view rest = text.substr(1);
        // "#door/Mesh" splits into id "door" and component "Mesh"; "#door" leaves the component
        // empty.
        const std::size_t slash = rest.find('/');
        const std::string_view id = rest.substr(0, slash);
        const std::string_view component =
            slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        target = ResolveLocal(id, component);
    } else if (text.starts_with(kAssetPrefix)) {
        target = load([&]() -> Object& { return Assets().Load(text.substr(kAssetPrefix.size())); });
    } else if (text.starts_with(kTemplatePrefix)) {
        target = load([&]() -> Object& {
            return Assets().LoadTemplate(text.substr(kTemplatePrefix.size()));
        });
    } else if (text.starts_with(kLiveObjectPrefix)) {
        target = ParseLiveObject(text.substr(kLiveObjectPrefix.size()));
        if (!target) return nullptr;  // the original's target is gone: the clone's link is none
    } else {
        Fail(
            fmt::format("'{}' is not a link: links begin with '#', 'asset:' or 'template:'", text));
    }
    if (!target) Fail(fmt::format("'{}' links to nothing", text));
    // The target itself is tried first, so a link field for scene objects gets the object and not
    // one of its components.
    if (type.accepts(*target)) return target;
    if (auto* object = dynamic_cast<SceneObject*>(target)) {
        if (Object* component = type.fromSceneObject(*object)) return component;
        Fail(fmt::format("'{}' has no {}", text, type.name));
    }
    Fail(fmt::format("'{}' links to type {} where type {} is expected", text, target->TypeName(),
                     type.name));
}

// Fields whose keys are absent keep the values they had. Validators wait until all keys are read,
// as they may compare several fields, and run from the most derived type up to its bases.
void ContentReader::ReadFields(const TypeInfo& type, Object& object, const Json& in,
                               std::initializer_list<std::string_view> skip) {
    if (!in.is_object())
        Fail("expected an object of " + type.Name() + " fields, got " + std::string(JsonKind(in)));
    for (auto it = in.begin(); it != in.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
        // Opened before the lookup so that an unknown field is reported at its own key.
        auto scope = At(key);
        auto [owner, field] = FindField(type, key);
        if (!field) Fail("unknown field '" + key + "' of " + type.Name());
        // The accessor works on the class that declares the field, which may be a base of the
        // object's type.
        ReadField(*field, owner->FieldOwner(object), it.value());
    }
    for (const TypeInfo* t = &type; t; t = t->Base()) {
        if (t->Validate()) RunValidator(*t, t->FieldOwner(object));
    }
}

// Like ReadFields, but on an untyped pointer: the accessors receive it unchanged, and only the
// struct's own validator runs.
void ContentReader::ReadStruct(std::type_index cppType, void* value, const Json& in) {
    const TypeInfo* type = TypeRegistry::Instance().Find(cppType);
    if (!type) Fail("this kind of value is not registered");
    if (!in.is_object())
        Fail("expected an object of " + type->Name() + " fields, got " + std::string(JsonKind(in)));
    for (auto it = in.begin(); it != in.end(); ++it) {
        auto scope = At(it.key());
        auto [owner, field] = FindField(*type, it.key());
        if (!field) Fail("unknown field '" + it.key() + "' of " + type->Name());
        ReadField(*field, value, it.value());
    }
    if (type->Validate()) RunValidator(*type, value);
}

void ContentReader::RunValidator(const TypeInfo& type, void* owner) {
    try {
        type.Validate()(owner, *this);
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& error) {
        // The key scopes are closed by now, so the error points at the whole object.
        Fail(error.what());
    }
}

// The value is stored before the range check looks at the JSON, so a refused value may already be
// in the object when the exception leaves.
void ContentReader::ReadField(const FieldInfo& field, void* owner, const Json& in) {
    try {
        field.access->Read(owner, in, *this);
        if (field.check) {
            if (const std::string refused = field.check(in); !refused.empty()) Fail(refused);
        }
    } catch (const ContentError&) {
        // Must come before the general handler, which would replace the deeper path with this one
        // and repeat the file name inside the reason.
        throw;
    } catch (const std::exception& error) {
        // A codec or a class's own checks failed: still a refusal with file and place.
        Fail(error.what());
    }
}

int ContentReader::LayerByName(std::string_view name) const {
    const int layer = Layers().NameToLayer(name);
    if (layer < 0) Fail(fmt::format("there is no layer named '{}'", name));
    return layer;
}

const LayerNames& ContentWriter::Layers() const {
    return engine_->Layers();
}

// Slot 12, generation 3 becomes "@object:12:3", the form ParseLiveObject reads back.
std::string ContentWriter::LocalLinkText(const Object& target) {
    return std::string(kLiveObjectPrefix) + std::to_string(target.Id().slot) + ":" +
           std::to_string(target.Id().generation);
}

Json ContentWriter::LinkText(const Object* target) {
    if (!target) return nullptr;
    // An asset without a path has no file to name and falls through to the later forms.
    if (auto* asset = dynamic_cast<const Asset*>(target); asset && !asset->Path().empty()) {
        return std::string(kAssetPrefix) + asset->Path();
    }
    const AssetDatabase* assets = engine_->Services().Get<AssetDatabase>();
    if (auto* object = dynamic_cast<const SceneObject*>(target); object && assets) {
        const std::string path = assets->TemplatePathOf(*object);
        if (!path.empty()) return std::string(kTemplatePrefix) + path;
    }
    return LocalLinkText(*target);
}

// Adds to `out` without clearing it, so keys the caller has already set remain.
void ContentWriter::WriteFields(const TypeInfo& type, const Object& object, Json& out) {
    for (const TypeInfo* t : type.Lineage()) {
        for (const FieldInfo& field : t->Fields()) {
            if (field.readOnly && !writesOutputs_) continue;
            Json value;
            field.access->Write(t->FieldOwner(object), value, *this);
            out[field.name] = std::move(value);
        }
    }
}

void ContentWriter::WriteStruct(std::type_index cppType, const void* value, Json& out) {
    // Set first, so that an unregistered type still yields an empty object.
    out = Json::object();
    const TypeInfo* type = TypeRegistry::Instance().Find(cppType);
    if (!type) return;
    for (const TypeInfo* t : type->Lineage()) {
        for (const FieldInfo& field : t->Fields()) {
            if (field.readOnly && !writesOutputs_) continue;
            Json element;
            field.access->Write(value, element, *this);
            out[field.name] = std::move(element);
        }
    }
}

}  // namespace engine
