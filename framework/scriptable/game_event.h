#pragma once

// Event channels held in shared assets. Whoever holds the asset raises it; listener components in
// any scene answer each raise with an authored response while they are enabled. Raiser and
// listeners never know each other.

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace Quillfen::GameEvents {

class GameEventListener;

namespace detail {
// Notification runs from the last index down over a list that responses may shrink; an index
// that fell off the end ends the raise.
[[noreturn]] void ThrowListenerIndexError(std::size_t index, std::size_t count);
}  // namespace detail

// The channel without arguments.
class GameEvent : public engine::Asset {
public:
    // Invokes the response of every registered listener, the most recently registered first.
    // With nobody listening it only logs a warning naming the channel.
    void Raise();
    // Appends the listener unless it is already registered.
    void RegisterListener(GameEventListener& listener);
    void UnregisterListener(GameEventListener& listener);

private:
    // Registration order, each listener at most once; the channel does not own them.
    std::vector<engine::Ref<GameEventListener>> _listeners;
};

// Registers itself on `gameEvent` while enabled and answers each raise with `response`.
class GameEventListener : public engine::Component {
public:
    engine::Ref<GameEvent> gameEvent;
    engine::BindableEvent<> response;

    void OnEnable() override { gameEvent->RegisterListener(*this); }
    void OnDisable() override { gameEvent->UnregisterListener(*this); }

    void OnEventRaised() { response.Invoke(); }
};

}  // namespace Quillfen::GameEvents
