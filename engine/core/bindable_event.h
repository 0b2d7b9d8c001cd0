#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/core/value.h"

namespace engine {

// A callback authored in content: a target (scene object, component or shared asset), one of its
// bindable methods, and an optional constant argument.
struct AuthoredCall {
    Ref<Object> target;
    std::string method;
    std::optional<Value> argument;
    const MethodInfo* resolved = nullptr;  // set when the content is loaded
};

struct ListenerId {
    std::uint64_t value = 0;
    friend bool operator==(ListenerId, ListenerId) = default;
};

// An ordered list of callbacks: the authored ones, then those added at run time. Invoke calls
// each in that order; an event without callbacks does nothing. Callbacks added while it is being
// invoked wait for the next invocation; those removed meanwhile are skipped.
template <class... Args>
class BindableEvent {
public:
    using Listener = std::function<void(Args...)>;

    ListenerId AddListener(Listener listener) {
        const ListenerId id{++nextId_};
        listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
        return id;
    }

    void RemoveListener(ListenerId id) {
        for (auto& entry : listeners_) {
            if (entry.id == id && entry.fn) {
                entry.fn = nullptr;
                holes_ = true;
            }
        }
        Compact();
    }

    // Removes the run-time callbacks; authored ones stay.
    void RemoveAllListeners() {
        for (auto& entry : listeners_) entry.fn = nullptr;
        holes_ = true;
        Compact();
    }

    void Invoke(Args... args) {
        ++depth_;
        struct Leave {
            BindableEvent& event;
            ~Leave() {
                --event.depth_;
                event.Compact();
            }
        } leave{*this};
        for (const AuthoredCall& call : authored_) CallAuthored(call, args...);
        const std::size_t count = listeners_.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Hold a share: the callback may add listeners and move the storage.
            if (std::shared_ptr<Listener> fn = listeners_[i].fn) (*fn)(args...);
        }
    }

    int AuthoredCount() const { return static_cast<int>(authored_.size()); }
    int ListenerCount() const {
        int n = 0;
        for (const auto& entry : listeners_) n += entry.fn ? 1 : 0;
        return n;
    }

    std::vector<AuthoredCall>& AuthoredCalls() { return authored_; }
    const std::vector<AuthoredCall>& AuthoredCalls() const { return authored_; }

    static constexpr std::size_t kArity = sizeof...(Args);
    static constexpr bool kArgsAsValues = (kValueConvertible<Args> && ...);

private:
    struct Entry {
        ListenerId id;
        std::shared_ptr<Listener> fn;
    };

    static void CallAuthored(const AuthoredCall& call, const Args&... args) {
        Object* target = call.target.Get();
        const MethodInfo* method = call.resolved;
        if (!target || !method) return;  // the target is gone: nothing to call
        if (call.argument) {
            method->invoke(*target, std::span<const Value>(&*call.argument, 1));
        } else if constexpr (kArgsAsValues && kArity > 0) {
            if (method->Arity() == kArity) {
                const std::array<Value, kArity> values{ToValue(args)...};
                method->invoke(*target, values);
            } else {
                method->invoke(*target, {});
            }
        } else {
            method->invoke(*target, {});
        }
    }

    void Compact() {
        if (depth_ > 0 || !holes_) return;
        std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
        holes_ = false;
    }

    std::vector<AuthoredCall> authored_;
    std::vector<Entry> listeners_;
    std::uint64_t nextId_ = 0;
    int depth_ = 0;
    bool holes_ = false;
};

}  // namespace engine
