#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/type_slot.h"

namespace engine {

// The single instances of an engine, one per type: the asset database, the scene manager, the
// framework's managers. Each engine has its own, so two engines in one process (or one test
// after another) never see each other's. What is listed with Set stays its owner's; what the
// registry makes with Emplace it owns, and it goes with the engine.
class ServiceRegistry {
public:
    template <class T>
    T* Get() const {
        const std::size_t slot = detail::TypeSlot<T>();
        return slot < services_.size() ? static_cast<T*>(services_[slot]) : nullptr;
    }

    // Lists `service` as the instance of T, replacing any other.
    template <class T>
    void Set(T& service) {
        const std::size_t slot = detail::TypeSlot<T>();
        if (slot >= services_.size()) services_.resize(slot + 1, nullptr);
        services_[slot] = &service;
    }

    // The instance of T, made by the registry (from `args`) when there is none yet.
    template <class T, class... Args>
    T& Emplace(Args&&... args) {
        if (T* existing = Get<T>()) return *existing;
        auto made = std::make_shared<T>(std::forward<Args>(args)...);
        T& service = *made;
        owned_.push_back(std::move(made));
        Set(service);
        return service;
    }

    // Takes `service` off the list if it is the instance of T; false when another one is.
    template <class T>
    bool Remove(const T& service) {
        const std::size_t slot = detail::TypeSlot<T>();
        if (slot >= services_.size() || services_[slot] != &service) return false;
        services_[slot] = nullptr;
        return true;
    }

private:
    std::vector<void*> services_;
    std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace engine
