#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/engine_core.h"
#include "engine/core/ref.h"

namespace engine {

// The enabled components of one kind in an engine, in the order they were enabled: where the
// renderer finds its main camera and its light. Kept among the engine's services.
template <class T>
class EnabledList {
public:
    static void Add(T& component) {
        component.GetEngine().Services().template Emplace<EnabledList>().items_.emplace_back(
            component);
    }
    static void Remove(T& component) {
        auto& items = component.GetEngine().Services().template Emplace<EnabledList>().items_;
        std::erase_if(items, [&](const Ref<T>& c) { return c.Get() == &component || !c; });
    }
    // The first that `accepts`; null when none does.
    template <class Accepts>
    static T* First(EngineCore& engine, Accepts&& accepts) {
        const auto* list = engine.Services().template Get<EnabledList>();
        if (!list) return nullptr;
        for (const Ref<T>& link : list->items_) {
            if (T* item = link.Get(); item && accepts(*item)) return item;
        }
        return nullptr;
    }

private:
    std::vector<Ref<T>> items_;
};

}  // namespace engine
