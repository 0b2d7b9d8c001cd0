#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/value.h"

namespace engine {

class Component;
template <class T>
class TypeBuilder;
class ContentReader;
class ContentWriter;

// How a C++ type is read from and written to content; the content layer defines it for every
// kind of authored value (engine/content/codec.h).
template <class T, class Enable = void>
struct Codec;

// Reads and writes one authored field of an owner (a registered object or struct).
class FieldAccess {
public:
    virtual ~FieldAccess() = default;
    virtual void Read(void* owner, const nlohmann::ordered_json& in,
                      ContentReader& reader) const = 0;
    virtual void Write(const void* owner, nlohmann::ordered_json& out,
                       ContentWriter& writer) const = 0;
    // Where a plain float field lives in its owner, for what animates fields frame by frame
    // (clips); null for fields of any other kind.
    virtual float* FloatIn(void* /*owner*/) const { return nullptr; }
    virtual bool HoldsFloat() const { return false; }
};

struct FieldInfo {
    std::string name;
    std::unique_ptr<FieldAccess> access;
    // Set on text fields that hold a scene name; the folder the scene is picked from.
    std::optional<std::string> sceneSelectorPath;
    // Set by markers that bound an authored value (engine::Range): run on the JSON value once the
    // field has read it, it returns why the value is refused, or an empty text.
    std::function<std::string(const nlohmann::ordered_json&)> check;
    // Shown but not set by hand: an output that a tool or the component itself computes, which
    // `quillrun tool call --set` refuses (engine::ReadOnlyAttribute).
    bool readOnly = false;
};

struct MethodInfo {
    std::string name;
    std::vector<std::string_view> parameterTypes;
    std::function<void(Object&, std::span<const Value>)> invoke;
    // An operation a designer runs on a level while editing it (making a track mesh, painting a
    // terrain), offered by `quillrun tool call`.
    bool editorOperation = false;

    std::size_t Arity() const { return parameterTypes.size(); }
};

struct MessageInfo {
    std::string name;
    std::function<void(Object&)> invoke;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> members;

    std::optional<int> ValueOf(std::string_view member) const;
    std::optional<std::string_view> NameOf(int value) const;
};

enum class TypeKind { Component, Asset, Struct, Other };

// Which life-cycle calls a component class overrides; only those are dispatched to it.
enum ComponentCallback : std::uint32_t {
    kOnPhysicsStep = 1u << 0,
    kOnUpdate = 1u << 1,
    kOnAfterUpdate = 1u << 2,
    kOnStart = 1u << 3,
};

// How a class's place in the execution order is decided.
struct OrderRule {
    enum class Kind { Default, Explicit, After, Before } kind = Kind::Default;
    int order = 0;                          // Explicit
    std::optional<std::type_index> target;  // After / Before
    int step = 10;                          // After / Before
};

class TypeInfo {
public:
    const std::string& Name() const { return name_; }
    TypeKind Kind() const { return kind_; }
    std::type_index CppType() const { return cppType_; }
    const TypeInfo* Base() const;
    bool IsA(const TypeInfo& other) const;
    bool CanCreate() const { return static_cast<bool>(factory_); }
    std::unique_ptr<Object> Create() const;
    // For struct kinds: a fresh default value, type-erased.
    std::shared_ptr<void> CreateStruct() const;

    // Own fields only; FindField also looks at the bases.
    const std::vector<FieldInfo>& Fields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
    // Every field of the type and its bases, bases first.
    std::vector<const TypeInfo*> Lineage() const;
    const MethodInfo* FindMethod(std::string_view name) const;
    // Own methods only, in registration order.
    const std::vector<MethodInfo>& Methods() const { return methods_; }
    const MessageInfo* FindMessage(std::string_view name) const;

    // Where the field storage of this type begins inside an object of this or a derived type.
    void* FieldOwner(Object& object) const { return toOwner_(&object); }
    const void* FieldOwner(const Object& object) const {
        return toOwner_(const_cast<Object*>(&object));
    }

    // The class's own checks of a value whose fields have all been read (a state that names a
    // parameter declared in another field): `owner` is FieldOwner of the object, or the struct;
    // they refuse it through the reader, which names the file and the JSON path. Null when none.
    using Validator = std::function<void(void* owner, ContentReader& reader)>;
    const Validator& Validate() const { return validate_; }

    std::uint32_t Callbacks() const { return callbacks_; }
    // Whether its components live while a scene is edited (EngineSettings::editMode): the
    // platform's own (colliders, paths, cameras) and the few tools that work on a level as it is
    // edited. Every other class is inert until the game plays.
    // A class registered so makes its derived classes so too.
    bool RunsInEditMode() const;
    const OrderRule& Order() const { return order_; }
    // The resolved execution order: explicit orders and after/before chains followed.
    int ExecutionOrder() const;

    // Whether objects of this type implement handler interface number `kind` (see HandlerOf):
    // unknown until the first look, then remembered.
    enum class HandlerAnswer : std::int8_t { Unknown, Yes, No };
    HandlerAnswer KnownHandler(std::size_t kind) const {
        return kind < handlers_.size() ? handlers_[kind].load(std::memory_order_relaxed)
                                       : HandlerAnswer::Unknown;
    }
    void NoteHandler(std::size_t kind, bool implements) const;
    // Answers kept per class; kinds numbered beyond are asked again each time.
    static constexpr std::size_t kRememberedHandlerKinds = 256;

private:
    friend class TypeRegistry;
    template <class T>
    friend class TypeBuilder;
    template <class T>
    friend bool RegisterType(const char*, void (*)(TypeBuilder<T>&));

    explicit TypeInfo(std::type_index type) : cppType_(type) {}

    std::string name_;
    TypeKind kind_ = TypeKind::Other;
    std::type_index cppType_;
    std::optional<std::type_index> base_;
    std::function<std::unique_ptr<Object>()> factory_;
    std::function<std::shared_ptr<void>()> structFactory_;
    void* (*toOwner_)(Object*) = nullptr;
    std::vector<FieldInfo> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<MessageInfo> messages_;
    Validator validate_;
    std::uint32_t callbacks_ = 0;
    bool runsInEditMode_ = false;
    OrderRule order_;
    // Worked out on first use, from any thread: every thread works out the same order.
    static constexpr int kOrderUnresolved = std::numeric_limits<int>::min();
    mutable std::atomic<int> resolvedOrder_{kOrderUnresolved};
    // Fixed in size and atomic: races in engines of their own on other threads ask the same
    // classes at once, and a first answer in the middle of a race must not allocate. Every
    // thread that answers gives the same answer.
    mutable std::array<std::atomic<HandlerAnswer>, kRememberedHandlerKinds> handlers_{};
};

// Every registered type, enumeration and their names: the one table behind loading, saving,
// cloning, named messages and authored bindings.
class TypeRegistry {
public:
    static TypeRegistry& Instance();

    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* Find(std::string_view name) const;
    template <class T>
    const TypeInfo* Find() const {
        return Find(std::type_index(typeid(T)));
    }
    const EnumInfo* FindEnum(std::type_index type) const;
    std::vector<const TypeInfo*> All() const;

    // The execution order of a class, 0 when it never registered.
    int ExecutionOrderOf(std::type_index type) const;

    TypeInfo& Add(std::type_index type, std::string name);
    void AddEnum(std::type_index type, EnumInfo info);

private:
    friend class TypeInfo;
    int ResolveOrder(const TypeInfo& type, int depth) const;
    void ForgetResolvedOrders();

    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

}  // namespace engine
