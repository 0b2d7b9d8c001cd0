/*
 * Builds scene objects, gives them components and takes them apart in a fixed order. The
 * constructor wires up the transform itself, while later components go through Attach, which fills
 * in owner, engine, type data and sequence number before it calls Reconcile. SetActive also ends
 * in Reconcile, so a change to the active flag reaches the life cycle at once. SendMessage looks
 * up a handler by name in each component's type.
 */
#include "engine/core/scene_object.h"

#include <stdexcept>

#include "engine/core/component.h"
#include "engine/core/engine_core.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

std::unique_ptr<Transform> MakeTransform(const TypeInfo* kind) {
    if (!kind) return std::make_unique<Transform>();
    const TypeInfo* plain = TypeRegistry::Instance().Find<Transform>();
    // Create returns a plain Object, and the static_cast below relies on these checks for its
    // type. The request is also refused when Transform itself is not registered, as there is then
    // nothing to compare with.
    if (kind->Kind() != TypeKind::Component || !kind->CanCreate() || !plain || !kind->IsA(*plain)) {
        throw std::invalid_argument(kind->Name() + " is not a transform class that can be made");
    }
    std::unique_ptr<Object> created = kind->Create();
    return std::unique_ptr<Transform>(static_cast<Transform*>(created.release()));
}

}  // namespace

SceneObject::SceneObject(Scene& scene, std::string name, const TypeInfo* transformKind)
    : Object(std::move(name)), scene_(&scene), engine_(&scene.GetEngine()) {
    std::unique_ptr<Transform> transform = MakeTransform(transformKind);
    transform->owner_ = this;
    transform->engine_ = engine_;
    transform->type_ = transformKind ? transformKind : TypeRegistry::Instance().Find<Transform>();
    transform->sequence_ = GetEngine().NextComponentSequence();
    transform_ = transform.get();
    // Being pushed first makes the transform component 0, and since the destructor pops from the
    // back, it outlives the other components.
    components_.push_back(std::move(transform));
}

SceneObject::~SceneObject() {
    // Children first, then components from the last to the first, the transform last.
    children_.clear();
    while (!components_.empty()) components_.pop_back();
}

void SceneObject::SetLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    GetEngine().LayerChanged();
}

bool SceneObject::ActiveInHierarchy() const {
    // One inactive ancestor is enough: an object with its own flag set under an inactive
    // grandparent gives false.
    for (const SceneObject* node = this; node; node = node->parent_) {
        if (!node->activeSelf_) return false;
    }
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    GetEngine().GetLifecycle().Reconcile(*this);
}

Component& SceneObject::AddComponent(const TypeInfo& type) {
    if (type.Kind() != TypeKind::Component || !type.CanCreate()) {
        throw std::invalid_argument(type.Name() + " is not a component class that can be added");
    }
    std::unique_ptr<Object> created = type.Create();
    std::unique_ptr<Component> component(static_cast<Component*>(created.release()));
    return Attach(std::move(component), &type, type.Callbacks(), type.ExecutionOrder());
}

Component& SceneObject::Attach(std::unique_ptr<Component> component, const TypeInfo* type,
                               std::uint32_t callbacks, int executionOrder) {
    // The reference stays good after the move below and after the vector grows, because the vector
    // holds pointers and the component itself does not move.
    Component& attached = *component;
    attached.owner_ = this;
    attached.engine_ = engine_;
    attached.type_ = type;
    attached.callbacks_ = callbacks;
    attached.executionOrder_ = executionOrder;
    attached.sequence_ = GetEngine().NextComponentSequence();
    components_.push_back(std::move(component));
    GetEngine().GetLifecycle().Reconcile(attached);
    return attached;
}

int SendMessage(SceneObject& object, std::string_view message) {
    if (!object.ActiveInHierarchy()) return 0;
    int received = 0;
    // Walking by index and asking for the count on each pass lets a handler add components: no
    // iterator is left dangling, and the new ones get the message too. The active check is made
    // once, before the loop.
    for (std::size_t i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        const TypeInfo* type = component.Type();
        if (!type) continue;
        if (const MessageInfo* handler = type->FindMessage(message)) {
            handler->invoke(component);
            ++received;
        }
    }
    return received;
}

}  // namespace engine
