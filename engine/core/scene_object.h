#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/type_registry.h"

namespace engine {

class Component;
class EngineCore;
class Scene;
class Transform;

namespace detail {

// The component as a T (a component class or an interface it implements), or null.
template <class T>
T* ComponentAs(Component& component);

// A callback counts as overridden unless the class plainly inherits the empty one.
#define ENGINE_DETAIL_OVERRIDES(T, Fn) \
    (!requires { requires std::is_same_v<decltype(&T::Fn), void (Component::*)()>; })

template <class T>
constexpr std::uint32_t CallbackMaskOf() {
    std::uint32_t mask = 0;
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnPhysicsStep)) mask |= kOnPhysicsStep;
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnUpdate)) mask |= kOnUpdate;
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnAfterUpdate)) mask |= kOnAfterUpdate;
    if constexpr (ENGINE_DETAIL_OVERRIDES(T, OnStart)) mask |= kOnStart;
    return mask;
}
}  // namespace detail

// A node of a scene: a name, a layer, an active flag, a transform and components. A scene object
// owns its components and its children; its scene owns it (or its parent does).
class SceneObject : public Object {
public:
    ~SceneObject() override;

    Transform& GetTransform() const { return *transform_; }
    Scene& GetScene() const { return *scene_; }
    EngineCore& GetEngine() const { return *engine_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    int Layer() const { return layer_; }
    // Bumps the engine's layer version, so that what is worked out from layers looks again.
    void SetLayer(int layer);

    template <class T, class... Args>
    T& AddComponent(Args&&... args);
    // Adds a component of a registered class, for loaders and tools.
    Component& AddComponent(const TypeInfo& type);

    template <class T>
    T* GetComponent() const;
    template <class T>
    void GetComponents(std::vector<T*>& out) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    std::size_t ComponentCount() const { return components_.size(); }
    Component& ComponentAt(std::size_t index) const { return *components_[index]; }

    // The stable id the object has in its content file ("player"); empty for objects made in code.
    const std::string& ContentId() const { return contentId_; }
    void SetContentId(std::string id) { contentId_ = std::move(id); }
    // Staged objects are being filled by a loader and take no part in the life cycle yet.
    bool IsStaged() const { return staged_; }

    SceneObject* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    SceneObject& ChildAt(std::size_t index) const { return *children_[index]; }

private:
    template <class T>
    T* FindInSubtree(bool includeInactive) const;
    friend class Scene;
    friend class Transform;
    friend class Lifecycle;
    friend class SceneReader;

    // `transformKind` is the registered Transform class the object is made with (a plain
    // Transform when null).
    SceneObject(Scene& scene, std::string name, const TypeInfo* transformKind);
    Component& Attach(std::unique_ptr<Component> component, const TypeInfo* type,
                      std::uint32_t callbacks, int executionOrder);

    Scene* scene_;
    EngineCore* engine_;  // its scene's, kept at hand: every life-cycle change asks for it
    SceneObject* parent_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::string contentId_;
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroying_ = false;
    bool staged_ = false;
};

// Calls the method registered under that message name on every component of the object that has
// one, in component order. Returns how many components received it.
int SendMessage(SceneObject& object, std::string_view message);

template <class T, class... Args>
T& SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes component classes");
    const TypeRegistry& registry = TypeRegistry::Instance();
    return static_cast<T&>(Attach(std::make_unique<T>(std::forward<Args>(args)...),
                                  registry.Find<T>(), detail::CallbackMaskOf<T>(),
                                  registry.ExecutionOrderOf(typeid(T))));
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& component : components_) {
        if (T* match = detail::ComponentAs<T>(*component)) return match;
    }
    return nullptr;
}

template <class T>
void SceneObject::GetComponents(std::vector<T*>& out) const {
    for (const auto& component : components_) {
        if (T* match = detail::ComponentAs<T>(*component)) out.push_back(match);
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    return FindInSubtree<T>(includeInactive);
}

// Below an object active in the hierarchy, a child is so exactly when it is active itself: the
// walk asks each node's own flag instead of climbing to the root from every node.
template <class T>
T* SceneObject::FindInSubtree(bool includeInactive) const {
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : children_) {
        if (!includeInactive && !child->activeSelf_) continue;
        if (T* found = child->FindInSubtree<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* node = this; node; node = node->parent_) {
        if (T* found = node->GetComponent<T>()) return found;
    }
    return nullptr;
}

}  // namespace engine
