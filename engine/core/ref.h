#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/object.h"

namespace engine {

// Thrown when code follows a link whose target is missing or already destroyed.
class NullReferenceError : public std::runtime_error {
public:
    explicit NullReferenceError(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] void ThrowMissingLink(const char* expected);

// A weak link to an object. It never owns its target and reads as none once the target is
// destroyed; following a missing link throws NullReferenceError.
// T may still be incomplete where a Ref<T> is declared, so a class can link to its own kind.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : id_(target ? static_cast<const Object*>(target)->Id() : ObjectId{}) {}
    Ref(T& target) : id_(static_cast<const Object&>(target).Id()) {}

    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

    // The target, or null when it is missing.
    T* Get() const noexcept {
        static_assert(std::is_base_of_v<Object, T>, "links point at engine objects");
        return static_cast<T*>(ObjectTable::Find(id_));
    }

    T& operator*() const { return Checked(); }
    T* operator->() const { return &Checked(); }
    explicit operator bool() const noexcept { return Get() != nullptr; }

    ObjectId Id() const { return id_; }
    void Reset() { id_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    T& Checked() const {
        T* target = Get();
        if (!target) ThrowMissingLink(typeid(T).name());
        return *target;
    }

    ObjectId id_;
};

// A link narrowed to a derived type: none when the target is missing or of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace engine
