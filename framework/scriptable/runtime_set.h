#pragma once

// Runtime sets: shared assets listing live things (scene objects, transforms, vectors, texts, and
// the game's paths and runners) so any component can enumerate them without searching the scene.
// Members usually add and remove themselves through registerers as they are enabled and disabled.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/content/registration.h"
#include "engine/core/asset.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace Quillfen::RuntimeSets {

// When two elements are the same member. Plain values compare with ==; specialise it for element
// types whose == means something else.
template <class T>
struct SameMember {
    bool operator()(const T& a, const T& b) const { return a == b; }
};

// Links are the same member when they name the same object: identity, which still holds once the
// object is gone (two stale links to different objects stay different).
template <class U>
struct SameMember<engine::Ref<U>> {
    bool operator()(const engine::Ref<U>& a, const engine::Ref<U>& b) const {
        return a.Id() == b.Id();
    }
};

namespace detail {
// Exact, unlike the vectors' tolerant ==; a NaN matches a NaN so that every member added can be
// removed again.
inline bool SameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}
}  // namespace detail

template <>
struct SameMember<engine::Vector2> {
    bool operator()(engine::Vector2 a, engine::Vector2 b) const {
        return detail::SameFloat(a.x, b.x) && detail::SameFloat(a.y, b.y);
    }
};
template <>
struct SameMember<engine::Vector3> {
    bool operator()(engine::Vector3 a, engine::Vector3 b) const {
        return detail::SameFloat(a.x, b.x) && detail::SameFloat(a.y, b.y) &&
               detail::SameFloat(a.z, b.z);
    }
};

// A list of members in order of addition, each at most once. The set lists its members without
// owning them: object members are weak links, which read as none once the object is destroyed.
template <class T>
class RuntimeSet : public engine::Asset {
public:
    using ElementType = T;

    // Read directly by the users. Created empty with the asset and never replaced, so a pointer
    // to it stays a live view of the set.
    std::vector<T> Items;

    // Appends the element unless the same member is already listed.
    void Add(const T& element) {
        if (Find(element) == Items.end()) Items.push_back(element);
    }

    // Removes the first listed element that is the same member; the others keep their order.
    void Remove(const T& element) {
        const auto found = Find(element);
        if (found != Items.end()) Items.erase(found);
    }

protected:
    // Only the concrete sets are assets of their own.
    RuntimeSet() = default;

private:
    typename std::vector<T>::iterator Find(const T& element) {
        return std::find_if(Items.begin(), Items.end(),
                            [&](const T& item) { return SameMember<T>{}(item, element); });
    }
};

// Registers what content and bindings see of a set: its `Items` and its `Add` and `Remove`.
// A concrete set registers the generic set it derives from with this, then names it as its base:
//   ENGINE_REGISTER_TYPE(RuntimeSet<Ref<Runner>>, "RuntimeSet<Runner>") { DescribeRuntimeSet(type);
//   } ENGINE_REGISTER_TYPE(RunnerRuntimeSet, "RunnerRuntimeSet") {
//   type.Base<RuntimeSet<Ref<Runner>>>(); }
template <class Set>
void DescribeRuntimeSet(engine::TypeBuilder<Set>& type) {
    using Base = RuntimeSet<typename Set::ElementType>;
    type.Field("Items", &Base::Items).Method("Add", &Base::Add).Method("Remove", &Base::Remove);
}

class SceneObjectRuntimeSet : public RuntimeSet<engine::Ref<engine::SceneObject>> {};
class StringRuntimeSet : public RuntimeSet<std::string> {};
class TransformRuntimeSet : public RuntimeSet<engine::Ref<engine::Transform>> {};
class Vector2RuntimeSet : public RuntimeSet<engine::Vector2> {};
class Vector3RuntimeSet : public RuntimeSet<engine::Vector3> {};

}  // namespace Quillfen::RuntimeSets
