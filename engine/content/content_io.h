#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/content/content_error.h"
#include "engine/core/object.h"

namespace engine {

// Declared, not defined: the sources that read or write JSON include <nlohmann/json.hpp>.
using Json = nlohmann::ordered_json;

class AssetDatabase;
class EngineCore;
class LayerNames;
class SceneObject;
class TypeInfo;
struct FieldInfo;

// What a link field accepts: the class it points at and, for component classes, how to pick
// that component when the link names only its scene object.
struct LinkType {
    std::string_view name;
    bool (*accepts)(const Object&);
    Object* (*fromSceneObject)(SceneObject&);

    template <class T>
    static LinkType For();
};

// The reading side of the content codecs: where in which file we are, and how links resolve.
class ContentReader {
public:
    // Reads into an engine: links to assets and templates load through its asset database, and
    // layer names are its own.
    ContentReader(EngineCore& engine, std::string file)
        : engine_(&engine), file_(std::move(file)) {}
    // Reads settings that belong to no engine (project.json): links are refused.
    explicit ContentReader(std::string file) : file_(std::move(file)) {}
    virtual ~ContentReader() = default;

    // Throws std::logic_error for a reader that belongs to no engine.
    EngineCore& GetEngine() const;
    const LayerNames& Layers() const;
    const std::string& File() const { return file_; }
    // The JSON pointer of the value being read.
    std::string JsonPath() const;

    [[noreturn]] void Fail(const std::string& reason) const;

    class Scope {
    public:
        Scope(ContentReader& reader, std::string token) : reader_(reader) {
            reader_.path_.push_back(std::move(token));
        }
        ~Scope() { reader_.path_.pop_back(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ContentReader& reader_;
    };
    Scope At(std::string_view key) { return Scope(*this, std::string(key)); }
    Scope At(std::size_t index) { return Scope(*this, std::to_string(index)); }

    // Resolves a link text: "#id" or "#id/Type" inside the file, "asset:path", "template:path".
    // Fails on a link that does not resolve or points at something of another class.
    Object* ResolveLink(std::string_view text, const LinkType& type);

    // Fills the authored fields of a registered object or struct from a JSON object. Keys in
    // `skip` belong to the caller (a component's "type", say).
    void ReadFields(const TypeInfo& type, Object& object, const Json& in,
                    std::initializer_list<std::string_view> skip = {});
    void ReadStruct(std::type_index type, void* value, const Json& in);

    int LayerByName(std::string_view name) const;

protected:
    // Links to objects of the same file; a loader that has such objects overrides it.
    virtual Object* ResolveLocal(std::string_view id, std::string_view component);

private:
    void ReadField(const FieldInfo& field, void* owner, const Json& in);
    void RunValidator(const TypeInfo& type, void* owner);

    AssetDatabase& Assets();

    EngineCore* engine_ = nullptr;
    std::string file_;
    std::vector<std::string> path_;
};

// The writing side: turns links back into text.
class ContentWriter {
public:
    explicit ContentWriter(EngineCore& engine) : engine_(&engine) {}
    virtual ~ContentWriter() = default;

    EngineCore& GetEngine() const { return *engine_; }
    const LayerNames& Layers() const;

    // The text for a link to `target`; null for a missing target.
    virtual Json LinkText(const Object* target);

    void WriteFields(const TypeInfo& type, const Object& object, Json& out);
    void WriteStruct(std::type_index type, const void* value, Json& out);

    // Whether read-only fields (outputs a tool or the component computes, ReadOnlyAttribute) are
    // written: copies keep them; files do not, as nothing in them is authored.
    bool WritesOutputs() const { return writesOutputs_; }
    void SetWritesOutputs(bool writes) { writesOutputs_ = writes; }

protected:
    // Links to objects written in the same file; a saver that writes such objects overrides it.
    virtual std::string LocalLinkText(const Object& target);

private:
    EngineCore* engine_;
    bool writesOutputs_ = true;
};

}  // namespace engine

#include "engine/core/scene_object.h"

namespace engine {
template <class T>
LinkType LinkType::For() {
    LinkType type{};
    type.name = "object";
    if (const TypeInfo* info = TypeRegistry::Instance().Find<T>()) type.name = info->Name();
    if constexpr (std::is_same_v<T, Object>) {
        type.accepts = [](const Object&) { return true; };
    } else {
        type.accepts = [](const Object& o) { return dynamic_cast<const T*>(&o) != nullptr; };
    }
    if constexpr (std::is_base_of_v<SceneObject, T> || std::is_same_v<T, Object>) {
        type.fromSceneObject = [](SceneObject& o) -> Object* { return &o; };
    } else {
        type.fromSceneObject = [](SceneObject& o) -> Object* {
            if constexpr (std::is_base_of_v<Component, T>) {
                return o.GetComponent<T>();
            } else {
                return nullptr;
            }
        };
    }
    return type;
}
}  // namespace engine
