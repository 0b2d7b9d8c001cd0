#pragma once

// Set references: like the variable references, a record held by value that uses either an
// authored list of its own or a runtime set. Content: {"constant": [...]} or
// {"set": "asset:sets/Runners"}.

#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/ref.h"
#include "framework/scriptable/reference_codec.h"
#include "framework/scriptable/runtime_set.h"

namespace Quillfen::References {

// Base of every set reference; it carries no data.
class ScriptableRuntimeSetReference {
public:
    virtual ~ScriptableRuntimeSetReference() = 0;

protected:
    ScriptableRuntimeSetReference() = default;
    ScriptableRuntimeSetReference(const ScriptableRuntimeSetReference&) = default;
    ScriptableRuntimeSetReference& operator=(const ScriptableRuntimeSetReference&) = default;
};

template <class Set>
class RuntimeSetReference : public ScriptableRuntimeSetReference {
public:
    using SetType = Set;
    using ElementType = typename Set::ElementType;
    using List = std::vector<ElementType>;
    static constexpr std::string_view kLinkKey = "set";

    RuntimeSetReference() = default;
    explicit RuntimeSetReference(List constant) : Constant(std::move(constant)) {}
    explicit RuntimeSetReference(engine::Ref<Set> set) : useConstant(false), Reference(set) {}

private:
    template <class R>
    friend struct ReferenceCodec;
    bool useConstant = true;

public:
    List Constant;
    engine::Ref<Set> Reference;

    // The constant list; else the set's own `Items`, live (later additions and removals show
    // through it); else null when the set is missing.
    const List* Value() const {
        if (useConstant) return &Constant;
        const Set* set = Reference.Get();
        return set ? &set->Items : nullptr;
    }
    operator const List*() const { return Value(); }

    bool UseConstant() const { return useConstant; }
};

class SceneObjectRuntimeSetReference
    : public RuntimeSetReference<RuntimeSets::SceneObjectRuntimeSet> {
public:
    using RuntimeSetReference::RuntimeSetReference;
};
class TransformRuntimeSetReference : public RuntimeSetReference<RuntimeSets::TransformRuntimeSet> {
public:
    using RuntimeSetReference::RuntimeSetReference;
};
class Vector2RuntimeSetReference : public RuntimeSetReference<RuntimeSets::Vector2RuntimeSet> {
public:
    using RuntimeSetReference::RuntimeSetReference;
};
class Vector3RuntimeSetReference : public RuntimeSetReference<RuntimeSets::Vector3RuntimeSet> {
public:
    using RuntimeSetReference::RuntimeSetReference;
};

}  // namespace Quillfen::References

// Content reads and writes every set reference in its {"constant": ...} / {"set": ...} form.
template <class R>
requires std::is_base_of_v<Quillfen::References::ScriptableRuntimeSetReference, R>
struct engine::Codec<R> : Quillfen::References::ReferenceCodec<R> {
};
