/*
 * Puts track paths and runners into shared sets as their components are enabled, and takes the
 * paths out again when they are disabled. The path follower reads the creator set and the vertex
 * path set side by side by index, so both must gain and lose entries in the same order. The rest
 * registers the set, reference, variable and registerer types under their content names.
 */
#include "game/track/path_sets.h"

#include "engine/content/registration.h"
#include "game/track/path_follower.h"

using namespace Quillfen;

// Offers the follower on the same object as the value to register; the lookup is made afresh on
// each call.
PathFollowerRegisterer::ValueType PathFollowerRegisterer::OwnValue() const {
    return GetComponent<PathFollower>();
}

void PathFollowerRuntimeSetRegisterer::OnCreate() {
    pathFollower = GetComponent<PathFollower>();
}

// OnEnable and OnDisable both go through this link, so it has to be set before the first enable.
void PathCreatorRuntimeSetRegisterer::OnCreate() {
    pathCreator = GetComponent<engine::PathCreator>();
}

// Adds one entry to each set in the same call, which keeps entry i of both on the same track.
// Adding to only one would make a follower take its width from another track.
void PathCreatorRuntimeSetRegisterer::OnEnable() {
    pathCreatorRuntimeSet->Add(pathCreator);
    vertexPathRuntimeSet->Add(engine::Ref<engine::VertexPath>(pathCreator->Path()));
}

void PathCreatorRuntimeSetRegisterer::OnDisable() {
    // The vertex path removed is the one the spline path has now, not a remembered one.
    pathCreatorRuntimeSet->Remove(pathCreator);
    // Must go together with the removal above, or the later entries of the two sets would no
    // longer line up.
    vertexPathRuntimeSet->Remove(engine::Ref<engine::VertexPath>(pathCreator->Path()));
}

// Asks the spline path each time and keeps nothing, so enabling and disabling each work with the
// vertex path current at that moment. The object must carry a PathCreator.
engine::Ref<engine::VertexPath> VertexPathRuntimeSetRegisterer::OwnVertexPath() const {
    engine::Ref<engine::PathCreator> path = GetComponent<engine::PathCreator>();
    return engine::Ref<engine::VertexPath>(path->Path());
}

// Fills the vertex path set alone. If a PathFollower searches that set, the matching creator has
// to be at the same index of its creator set by other means.
void VertexPathRuntimeSetRegisterer::OnEnable() {
    vertexPathRuntimeSet->Add(OwnVertexPath());
}

void VertexPathRuntimeSetRegisterer::OnDisable() {
    vertexPathRuntimeSet->Remove(OwnVertexPath());
}

using RuntimeSets::DescribeRuntimeSet;
using RuntimeSets::RuntimeSet;

// The generic sets are registered once for each element type; the named sets below take their
// description from them through Base.
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Ref<engine::PathCreator>>, "RuntimeSet<PathCreator>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Ref<engine::VertexPath>>, "RuntimeSet<VertexPath>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(RuntimeSet<engine::Ref<PathFollower>>, "RuntimeSet<PathFollower>") {
    DescribeRuntimeSet(type);
}
ENGINE_REGISTER_TYPE(PathCreatorRuntimeSet, "PathCreatorRuntimeSet") {
    type.Base<RuntimeSet<engine::Ref<engine::PathCreator>>>();
}
ENGINE_REGISTER_TYPE(VertexPathRuntimeSet, "VertexPathRuntimeSet") {
    type.Base<RuntimeSet<engine::Ref<engine::VertexPath>>>();
}
ENGINE_REGISTER_TYPE(PathFollowerRuntimeSet, "PathFollowerRuntimeSet") {
    type.Base<RuntimeSet<engine::Ref<PathFollower>>>();
}

// The reference types add no fields of their own here, so their bodies are empty.
ENGINE_REGISTER_TYPE(PathCreatorRuntimeSetReference, "PathCreatorRuntimeSetReference") {}
ENGINE_REGISTER_TYPE(VertexPathRuntimeSetReference, "VertexPathRuntimeSetReference") {}
ENGINE_REGISTER_TYPE(PathFollowerRuntimeSetReference, "PathFollowerRuntimeSetReference") {}

// Each reseter is a type of its own but shares one description, so a change to that helper affects
// all three.
ENGINE_REGISTER_TYPE(PathCreatorRuntimeSetReseter, "PathCreatorRuntimeSetReseter") {
    RuntimeSets::DescribeRuntimeSetReseter(type);
}
ENGINE_REGISTER_TYPE(VertexPathRuntimeSetReseter, "VertexPathRuntimeSetReseter") {
    RuntimeSets::DescribeRuntimeSetReseter(type);
}
ENGINE_REGISTER_TYPE(PathFollowerRuntimeSetReseter, "PathFollowerRuntimeSetReseter") {
    RuntimeSets::DescribeRuntimeSetReseter(type);
}

ENGINE_REGISTER_TYPE(PathFollowerVariable, "PathFollowerVariable") {
    type.Field("value", &PathFollowerVariable::value);
}
ENGINE_REGISTER_TYPE(PathFollowerReference, "PathFollowerReference") {}

ENGINE_REGISTER_TYPE(PathFollowerRegisterer, "PathFollowerRegisterer") {
    type.Field("pathFollowerVariable", &PathFollowerRegisterer::pathFollowerVariable);
}
ENGINE_REGISTER_TYPE(PathFollowerRuntimeSetRegisterer, "PathFollowerRuntimeSetRegisterer") {
    type.Field("pathFollowerRuntimeSet", &PathFollowerRuntimeSetRegisterer::pathFollowerRuntimeSet);
}
// Both sets must be assigned in the content, since OnEnable uses them without a check.
ENGINE_REGISTER_TYPE(PathCreatorRuntimeSetRegisterer, "PathCreatorRuntimeSetRegisterer") {
    type.Field("pathCreatorRuntimeSet", &PathCreatorRuntimeSetRegisterer::pathCreatorRuntimeSet)
        .Field("vertexPathRuntimeSet", &PathCreatorRuntimeSetRegisterer::vertexPathRuntimeSet);
}
ENGINE_REGISTER_TYPE(VertexPathRuntimeSetRegisterer, "VertexPathRuntimeSetRegisterer") {
    type.Field("vertexPathRuntimeSet", &VertexPathRuntimeSetRegisterer::vertexPathRuntimeSet);
}
