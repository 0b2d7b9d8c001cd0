#pragma once

// A pool of reusable components: members are made once, initialised once, handed out and given
// back (reset) instead of being created and destroyed. Three factories make members behind one
// interface: a plain object, a clone of an object template, a new scene object around a new
// component (the last two make what a pool can hold).

#include <concepts>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/runtime/engine.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"

namespace Quillfen::CommonTools::Pool {

template <class T>
class IFactory {
public:
    virtual ~IFactory() = default;
    // One new object; null when it could not be made as one of T.
    virtual T* Create() = 0;
};

// Called once, when the pool makes the member.
class IInitializable {
public:
    virtual ~IInitializable() = default;
    virtual void Initialize() = 0;
};

// Called every time the member is given back.
class IResettable {
public:
    virtual ~IResettable() = default;
    virtual void Reset() = 0;
};

template <class T>
concept Poolable = std::derived_from<T, engine::Component> &&
    std::derived_from<T, IInitializable> && std::derived_from<T, IResettable>;

// Hands out members, first come first served in the order they were made, and makes a new one
// only when every member is out; it grows one member at a time and never shrinks. Members live
// under the container for as long as their scene objects do: the pool destroys nothing.
template <Poolable T>
class Pool {
public:
    Pool(std::shared_ptr<IFactory<T>> factory, int initialAllocation, engine::Transform* container)
        : _factory(std::move(factory)), _container(container) {
        for (int i = 0; i < initialAllocation; ++i) Make();
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    // Every member ever made, in order of creation.
    std::vector<engine::Ref<T>> Members;
    // The members handed out, by identity.
    std::unordered_set<engine::ObjectId, engine::ObjectIdHash> Unavailable;

    // The first member not handed out, else a new one. Fails with the null-reference error when
    // that member's scene object was destroyed.
    T& Allocate() {
        for (const engine::Ref<T>& member : Members) {
            if (!Unavailable.contains(member.Id())) {
                Unavailable.insert(member.Id());
                return *member;
            }
        }
        T& made = Make();
        Unavailable.insert(made.Id());
        return made;
    }

    // Resets the member and takes it back; it stays where it is, enabled. Giving back what is
    // not out (twice, or an object that is no member) only resets it.
    void Release(T& member) {
        member.Reset();
        Unavailable.erase(member.Id());
    }

private:
    T& Make() {
        T* made = _factory->Create();
        if (!made || !made->HasOwner())
            throw engine::NullReferenceError(
                "the pool's factory made no component on a scene object for it to hold");
        made->GetTransform().SetParent(_container.Get(), true);
        made->Initialize();
        Members.emplace_back(*made);
        return *made;
    }

    std::shared_ptr<IFactory<T>> _factory;
    engine::Ref<engine::Transform> _container;
};

// Makes each T with its parameterless constructor and keeps it for as long as the factory lives.
template <class T>
class Factory : public IFactory<T> {
public:
    T* Create() override { return made_.emplace_back(std::make_unique<T>()).get(); }

private:
    std::vector<std::unique_ptr<T>> made_;
};

// Clones an object template, at the template's own position and rotation, as a root of the
// active scene, naming the clones by a prefix and a number (Coin0, Coin1, ...), and hands out
// the clone's T (null when it has none).
template <class T>
requires std::derived_from<T, engine::Component>
class PrefabFactory : public IFactory<T> {
public:
    explicit PrefabFactory(const engine::SceneObject& objectTemplate)
        : PrefabFactory(objectTemplate, objectTemplate.Name()) {}
    PrefabFactory(const engine::SceneObject& objectTemplate, std::string name)
        : _objectTemplate(const_cast<engine::SceneObject&>(objectTemplate)),
          _name(std::move(name)) {}

    T* Create() override {
        engine::SceneObject& clone = engine::Instantiate(*_objectTemplate);
        clone.SetName(_name + std::to_string(_index));
        ++_index;
        return clone.GetComponent<T>();
    }

private:
    engine::Ref<engine::SceneObject> _objectTemplate;
    std::string _name;
    std::int32_t _index = 0;
};

// Makes a new scene object in the active scene, named by a prefix and a number, and adds a T.
template <class T>
requires std::derived_from<T, engine::Component>
class ComponentFactory : public IFactory<T> {
public:
    // Without a name the prefix is the kind of everything it makes.
    static constexpr const char* kDefaultName = "Component";

    ComponentFactory() : ComponentFactory(kDefaultName) {}
    explicit ComponentFactory(std::string name) : _name(std::move(name)) {}

    T* Create() override {
        engine::Scene* scene = engine::Engine::Current().Scenes().ActiveScene();
        if (!scene) throw engine::NullReferenceError("there is no active scene to make members in");
        engine::SceneObject& object = scene->CreateObject(_name + std::to_string(_index));
        ++_index;
        return &object.AddComponent<T>();
    }

private:
    std::string _name;
    std::int32_t _index = 0;
};

}  // namespace Quillfen::CommonTools::Pool
