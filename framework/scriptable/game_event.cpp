/*
 * Keeps a channel's list of listeners and walks it on each raise. Listeners enter and leave the
 * list as they are enabled and disabled, which a response may cause in the middle of a raise, so
 * the walk checks its index against the current size at each step.
 */
#include "framework/scriptable/game_event.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/content/registration.h"
#include "engine/core/log.h"

namespace Quillfen::GameEvents {

namespace detail {

// Shared with the channels that carry arguments. The count is the size at the moment of failure,
// not the size when the raise began.
void ThrowListenerIndexError(std::size_t index, std::size_t count) {
    throw std::out_of_range("listener index " + std::to_string(index) +
                            " is out of range: the channel now has " + std::to_string(count) +
                            " listeners, a response unregistered others during the raise");
}

}  // namespace detail

void GameEvent::Raise() {
    if (_listeners.empty()) {
        engine::Log::Warning("Hey, " + Name() +
                                 "'s speaking, it seems that I have been raised but nobody is "
                                 "listening to me. Maybe something is wrong?",
                             this);
        return;
    }
    // From the last index down: a listener that leaves during its own response skips nobody, and
    // one that joins during the raise waits for the next.
    for (std::size_t i = _listeners.size(); i-- > 0;) {
        // With three listeners, if the response at index 2 unregisters the other two, one entry is
        // left and index 1 throws here instead of reading past the end.
        if (i >= _listeners.size()) detail::ThrowListenerIndexError(i, _listeners.size());
        // A link whose listener is gone yields null and is passed over; its entry stays in the
        // list.
        if (GameEventListener* listener = _listeners[i].Get()) listener->response.Invoke();
    }
}

void GameEvent::RegisterListener(GameEventListener& listener) {
    const engine::Ref<GameEventListener> link(listener);
    // Keeps one entry per listener, so registering twice does not make it answer a raise twice.
    if (std::find(_listeners.begin(), _listeners.end(), link) == _listeners.end()) {
        _listeners.push_back(link);
    }
}

void GameEvent::UnregisterListener(GameEventListener& listener) {
    const engine::Ref<GameEventListener> link(listener);
    const auto found = std::find(_listeners.begin(), _listeners.end(), link);
    // Erasing moves later entries down and keeps registration order, on which the order of
    // notification rests. An unknown listener is ignored.
    if (found != _listeners.end()) _listeners.erase(found);
}

ENGINE_REGISTER_TYPE(GameEvent, "GameEvent") {
    type.Method("Raise", &GameEvent::Raise);
}

ENGINE_REGISTER_TYPE(GameEventListener, "GameEventListener") {
    type.Field("gameEvent", &GameEventListener::gameEvent)
        .Field("response", &GameEventListener::response)
        .Method("OnEventRaised", &GameEventListener::OnEventRaised);
}

}  // namespace Quillfen::GameEvents
