/*
 * Makes a second scene object out of a first. The overloads pick the target scene, build a staged
 * copy in it, give the copy its parent and pose, and unstage it last, so that its components come
 * to life already in place. CounterpartOf pairs the components of original and copy by position,
 * which relies on the copy holding just the components Copied accepts, in the original's order.
 */
#include "engine/scene/instantiate.h"

#include <stdexcept>

#include "engine/content/scene_file.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/scene/scene_manager.h"

namespace engine {
namespace {

// Components a copy carries: the transform and every registered one.
bool Copied(const Component& component, std::size_t index) {
    // Index 0 is the transform and passes without a look at its type. Another component may have
    // no type, hence the null test before CanCreate.
    return index == 0 || (component.Type() && component.Type()->CanCreate());
}

Scene& TargetScene(const SceneObject& original, Transform* parent) {
    // The parent decides the scene, even when that scene is not the active one.
    if (parent) return parent->Owner().GetScene();
    SceneManager* scenes = original.GetEngine().Services().Get<SceneManager>();
    Scene* active = scenes ? scenes->ActiveScene() : nullptr;
    if (!active) throw std::logic_error("there is no active scene to instantiate into");
    return *active;
}

// The copy is written out and read back through the content codecs: one mechanism for files,
// templates and clones, and only authored state travels, as with a template.
SceneObject& CopyStaged(const SceneObject& original, Scene& scene) {
    EngineCore& engine = scene.GetEngine();
    SceneWriter writer(engine, SceneWriter::Outside::LiveLink, SceneWriter::Ids::Fresh);
    const Json document = writer.Write({&original});
    SceneReader reader(engine, "a copy of '" + original.Name() + "'", scene);
    return *reader.Read(document).front();
}

SceneObject& Finish(SceneObject& copy) {
    copy.GetEngine().GetLifecycle().Unstage(copy);
    return copy;
}

}  // namespace

SceneObject& Instantiate(const SceneObject& original) {
    SceneObject& copy = CopyStaged(original, TargetScene(original, nullptr));
    const Transform& from = original.GetTransform();
    copy.GetTransform().SetPositionAndRotation(from.Position(), from.Rotation());
    return Finish(copy);
}

SceneObject& Instantiate(const SceneObject& original, Transform* parent,
                         bool instantiateInWorldSpace) {
    SceneObject& copy = CopyStaged(original, TargetScene(original, parent));
    const Transform& from = original.GetTransform();
    Transform& to = copy.GetTransform();
    // False keeps the local pose: a copy with local x 2 lands at world x 12 under an unrotated,
    // unscaled parent at x 10.
    if (parent) to.SetParent(parent, false);
    if (instantiateInWorldSpace || !parent)
        to.SetPositionAndRotation(from.Position(), from.Rotation());
    return Finish(copy);
}

SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent) {
    SceneObject& copy = CopyStaged(original, TargetScene(original, parent));
    Transform& to = copy.GetTransform();
    if (parent) to.SetParent(parent, false);
    // This is a world pose, so it is set after the parent; the SetParent above would otherwise
    // shift it.
    to.SetPositionAndRotation(position, rotation);
    return Finish(copy);
}

Component& CounterpartOf(const Component& original, SceneObject& copy) {
    const SceneObject& owner = original.Owner();
    std::size_t copiedIndex = 0;
    // With a transform, an unregistered component and then the one sought, the sought one is at
    // index 2 here but at copiedIndex 1 in the copy, because the second was left out.
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
        const Component& component = owner.ComponentAt(i);
        if (&component == &original) {
            if (!Copied(component, i))
                throw std::invalid_argument(original.TypeName() + " is not copied");
            return copy.ComponentAt(copiedIndex);
        }
        if (Copied(component, i)) ++copiedIndex;
    }
    throw std::invalid_argument("the component is not on the copied object");
}

}  // namespace engine
