#pragma once

// The game's members of the shared-data families: the track paths as two parallel runtime sets
// (spline paths and their vertex paths, entry i of one matching entry i of the other), the
// runners' path followers as a set and as a shared variable, and the registerers that fill them.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/spline/path_creator.h"
#include "engine/spline/vertex_path.h"
#include "framework/scriptable/references.h"
#include "framework/scriptable/registerers.h"
#include "framework/scriptable/runtime_set.h"
#include "framework/scriptable/runtime_set_reference.h"
#include "framework/scriptable/runtime_set_reseter.h"
#include "framework/scriptable/variables.h"

class PathFollower;

class PathCreatorRuntimeSet
    : public Quillfen::RuntimeSets::RuntimeSet<engine::Ref<engine::PathCreator>> {};
class VertexPathRuntimeSet
    : public Quillfen::RuntimeSets::RuntimeSet<engine::Ref<engine::VertexPath>> {};
class PathFollowerRuntimeSet : public Quillfen::RuntimeSets::RuntimeSet<engine::Ref<PathFollower>> {
};

class PathCreatorRuntimeSetReference
    : public Quillfen::References::RuntimeSetReference<PathCreatorRuntimeSet> {};
class VertexPathRuntimeSetReference
    : public Quillfen::References::RuntimeSetReference<VertexPathRuntimeSet> {};
class PathFollowerRuntimeSetReference
    : public Quillfen::References::RuntimeSetReference<PathFollowerRuntimeSet> {};

class PathCreatorRuntimeSetReseter
    : public Quillfen::RuntimeSets::RuntimeSetReseter<engine::Ref<engine::PathCreator>> {};
class VertexPathRuntimeSetReseter
    : public Quillfen::RuntimeSets::RuntimeSetReseter<engine::Ref<engine::VertexPath>> {};
class PathFollowerRuntimeSetReseter
    : public Quillfen::RuntimeSets::RuntimeSetReseter<engine::Ref<PathFollower>> {};

class PathFollowerVariable
    : public Quillfen::Variables::ScriptableVariable<engine::Ref<PathFollower>> {};

// A runner's path follower, as a constant or through a shared variable; writable like the number
// references.
class PathFollowerReference
    : public Quillfen::References::WritableVariableReference<PathFollowerVariable> {
public:
    using WritableVariableReference::WritableVariableReference;
};

// Publishes its object's path follower (none if it has none) through a shared variable; placed
// on the player, it lets the race standings and the runner AI find the player.
class PathFollowerRegisterer
    : public Quillfen::Registerers::VariableRegisterer<PathFollowerVariable> {
public:
    engine::Ref<PathFollowerVariable> pathFollowerVariable;

protected:
    const engine::Ref<PathFollowerVariable>& VariableLink() const override {
        return pathFollowerVariable;
    }
    ValueType OwnValue() const override;
};

// Lists its object's path follower in the set of all runners while it is enabled.
class PathFollowerRuntimeSetRegisterer
    : public Quillfen::Registerers::RuntimeSetRegisterer<PathFollowerRuntimeSet> {
public:
    engine::Ref<PathFollowerRuntimeSet> pathFollowerRuntimeSet;
    engine::Ref<PathFollower> pathFollower;  // its own object's, found at creation

    void OnCreate() override;

protected:
    const engine::Ref<PathFollowerRuntimeSet>& RuntimeSetLink() const override {
        return pathFollowerRuntimeSet;
    }
    ElementType OwnMember() const override { return pathFollower; }
};

// Lists its object's spline path and that path's current vertex path in the two parallel path
// sets, in the same step and in that order, so that the sets stay pairwise matched.
class PathCreatorRuntimeSetRegisterer : public engine::Component {
public:
    engine::Ref<PathCreatorRuntimeSet> pathCreatorRuntimeSet;
    engine::Ref<VertexPathRuntimeSet> vertexPathRuntimeSet;
    engine::Ref<engine::PathCreator> pathCreator;  // its own object's, found at creation

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
};

// Lists the current vertex path of its object's spline path, looked up afresh each time. Used
// together with the registerer above on the same set it breaks the pairing of the two sets.
class VertexPathRuntimeSetRegisterer : public engine::Component {
public:
    engine::Ref<VertexPathRuntimeSet> vertexPathRuntimeSet;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Ref<engine::VertexPath> OwnVertexPath() const;
};
