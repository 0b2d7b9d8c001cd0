/*
 * Creates scene objects, finds them by name and moves whole subtrees between owners. An object's
 * unique_ptr sits either in a scene's roots_ or in its parent's children_: Detach takes it out,
 * AdoptInto puts it in and rewrites scene_ through the subtree. CreateObject then hands the new
 * object to the life cycle with Reconcile, while CreateStagedObject sets staged_ and makes no such
 * call.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/engine_core.h"
#include "engine/core/transform.h"

namespace engine {
namespace {

// The setter comes from the caller because scene_ is private and this free function is no friend
// of SceneObject; a lambda written inside a Scene member has the access.
void SetSceneOfSubtree(SceneObject& object, Scene* scene, auto& setter) {
    setter(object, scene);
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        SetSceneOfSubtree(object.ChildAt(i), scene, setter);
    }
}

SceneObject* FindDepthFirst(SceneObject& object, std::string_view name) {
    if (object.Name() == name) return &object;
    for (std::size_t i = 0; i < object.ChildCount(); ++i) {
        if (SceneObject* found = FindDepthFirst(object.ChildAt(i), name)) return found;
    }
    return nullptr;
}

}  // namespace

Scene::Scene(EngineCore& engine, std::string name) : Object(std::move(name)), engine_(&engine) {}

Scene::~Scene() = default;

SceneObject& Scene::CreateObject(std::string name, Transform* parent,
                                 const TypeInfo* transformKind) {
    // The constructor is private to SceneObject and its friends, so std::make_unique could not
    // call it.
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name), transformKind));
    SceneObject& created = *object;
    if (parent) {
        SceneObject& owner = parent->Owner();
        object->parent_ = &owner;
        // The parent's own scene adopts the object, so under a parent from another scene the new
        // object belongs to that scene and not to this one.
        owner.GetScene().AdoptInto(std::move(object), &owner);
    } else {
        AdoptInto(std::move(object), nullptr);
    }
    engine_->GetLifecycle().Reconcile(created);
    return created;
}

SceneObject& Scene::CreateStagedObject(std::string name, SceneObject* parent,
                                       const TypeInfo* transformKind) {
    std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name), transformKind));
    object->staged_ = true;
    SceneObject& created = *object;
    AdoptInto(std::move(object), parent);
    return created;
}

void Scene::GetRootObjects(std::vector<SceneObject*>& out) const {
    for (const auto& root : roots_) out.push_back(root.get());
}

int Scene::RootIndexOf(const SceneObject& object) const {
    for (std::size_t i = 0; i < roots_.size(); ++i) {
        if (roots_[i].get() == &object) return static_cast<int>(i);
    }
    return -1;
}

SceneObject* Scene::FindObject(std::string_view name) const {
    for (const auto& root : roots_) {
        if (SceneObject* found = FindDepthFirst(*root, name)) return found;
    }
    return nullptr;
}

std::unique_ptr<SceneObject> Scene::Detach(SceneObject& object) {
    auto& siblings = object.parent_ ? object.parent_->children_ : object.scene_->roots_;
    // From the back: scenes are unloaded and subtrees destroyed from the last object to the
    // first, which makes each search one step.
    auto it = std::find_if(siblings.rbegin(), siblings.rend(),
                           [&](const auto& node) { return node.get() == &object; });
    if (it == siblings.rend()) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(*it);
    // A reverse iterator's base() lies one element further on. In [A, B, C] with `it` at B,
    // it.base() is C and std::next(it).base() is B, the emptied slot to erase.
    siblings.erase(std::next(it).base());
    owned->parent_ = nullptr;
    return owned;
}

void Scene::AdoptInto(std::unique_ptr<SceneObject> object, SceneObject* parent) {
    auto setter = [](SceneObject& node, Scene* scene) { node.scene_ = scene; };
    SetSceneOfSubtree(*object, this, setter);
    object->parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(object));
    } else {
        roots_.push_back(std::move(object));
    }
}

}  // namespace engine
