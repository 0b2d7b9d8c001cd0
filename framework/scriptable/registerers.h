#pragma once

// Registerers: small components that publish their own object's part, either into a shared
// variable once at creation, or into a runtime set while they are enabled. A missing link or a
// missing part is not guarded: the step that needs it fails with engine::NullReferenceError.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"
#include "framework/scriptable/variables.h"

namespace Quillfen::Registerers {

// Writes what its object offers into a variable at creation and never clears it: once the object
// is gone, the variable's link reads as none by itself. A concrete registerer names its
// authored link and what it publishes.
template <class Variable>
class VariableRegisterer : public engine::Component {
public:
    using ValueType = typename Variable::ValueType;

    void OnCreate() override { VariableLink()->value = OwnValue(); }

protected:
    virtual const engine::Ref<Variable>& VariableLink() const = 0;
    virtual ValueType OwnValue() const = 0;
};

// Lists what its object offers in a runtime set while it is enabled: added when enabled,
// removed when disabled, looked up each time through OwnMember. A concrete registerer names its
// authored link and its member (often one it stored at creation).
template <class Set>
class RuntimeSetRegisterer : public engine::Component {
public:
    using ElementType = typename Set::ElementType;

    void OnEnable() override { RuntimeSetLink()->Add(OwnMember()); }
    void OnDisable() override { RuntimeSetLink()->Remove(OwnMember()); }

protected:
    virtual const engine::Ref<Set>& RuntimeSetLink() const = 0;
    virtual ElementType OwnMember() const = 0;
};

// Publishes its own transform, so others can find this object through `transformVariable`.
class TransformRegisterer : public VariableRegisterer<Variables::TransformVariable> {
public:
    engine::Ref<Variables::TransformVariable> transformVariable;

protected:
    const engine::Ref<Variables::TransformVariable>& VariableLink() const override {
        return transformVariable;
    }
    ValueType OwnValue() const override { return GetTransform(); }
};

}  // namespace Quillfen::Registerers
