#pragma once

// Event channels with one to four arguments, and their listeners. A channel of a new argument
// list is one line:
//   class ScoreGameEvent : public GameEventOf<int, float> {};
//   class ScoreGameEventListener : public AuthoredGameEventListener<ScoreGameEvent> {};
// registered with DescribeGameEvent and DescribeGameEventListener.

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/content/registration.h"
#include "engine/core/asset.h"
#include "engine/core/bindable_event.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "framework/scriptable/game_event.h"

namespace Quillfen::GameEvents {

inline constexpr std::string_view kNobodyListeningWarning =
    "It seems that I have been raised but nobody is listening to me. Maybe something is wrong?";

template <class... Args>
class GameEventOf;

// A listener of a channel with arguments. The concrete class supplies the channel and the
// response; this registers on the channel while enabled and forwards each raise.
template <class... Args>
class GameEventListenerOf : public engine::Component {
public:
    using Channel = GameEventOf<Args...>;
    using ResponseEvent = engine::BindableEvent<Args...>;

    // The channel to listen to; a missing one fails with engine::NullReferenceError when the
    // listener is enabled or disabled.
    virtual engine::Ref<Channel> GameEvent() const = 0;
    // The response to invoke, or null for none.
    virtual ResponseEvent* Response() = 0;

    void OnEnable() override { GameEvent()->RegisterListener(*this); }
    void OnDisable() override { GameEvent()->UnregisterListener(*this); }

    // Invokes the response with the raise's arguments, in order; without a response, nothing.
    void OnEventRaised(const Args&... args) {
        if (ResponseEvent* response = Response()) response->Invoke(args...);
    }
};

template <class... Args>
class GameEventOf : public engine::Asset {
    static_assert(sizeof...(Args) >= 1 && sizeof...(Args) <= 4,
                  "channels carry one to four arguments; GameEvent has none");

public:
    using Listener = GameEventListenerOf<Args...>;

    // Notifies every registered listener with the arguments, the most recently registered
    // first. The count is taken at the start: listeners joining during the raise wait for the
    // next one, and an index that fell off a shrunken list throws std::out_of_range.
    void Raise(Args... args) {
        if (_listeners.empty()) {
            engine::Log::Warning(kNobodyListeningWarning, this);
            return;
        }
        for (std::size_t i = _listeners.size(); i-- > 0;) {
            if (i >= _listeners.size()) detail::ThrowListenerIndexError(i, _listeners.size());
            if (Listener* listener = _listeners[i].Get()) listener->OnEventRaised(args...);
        }
    }

    // Appends the listener unless it is already registered.
    void RegisterListener(Listener& listener) {
        const engine::Ref<Listener> link(listener);
        if (std::find(_listeners.begin(), _listeners.end(), link) == _listeners.end()) {
            _listeners.push_back(link);
        }
    }

    void UnregisterListener(Listener& listener) {
        const engine::Ref<Listener> link(listener);
        const auto found = std::find(_listeners.begin(), _listeners.end(), link);
        if (found != _listeners.end()) _listeners.erase(found);
    }

protected:
    // A channel is an asset of a concrete class deriving from this one.
    GameEventOf() = default;

private:
    // Registration order, each listener at most once; the channel does not own them.
    std::vector<engine::Ref<Listener>> _listeners;
};

// The listener whose channel and response are authored fields, `gameEvent` and `response`.
template <class ChannelClass>
class AuthoredGameEventListener : public ChannelClass::Listener {
public:
    using Base = typename ChannelClass::Listener;
    using InternalEvent = typename Base::ResponseEvent;

    engine::Ref<ChannelClass> gameEvent;
    InternalEvent response;

    engine::Ref<typename Base::Channel> GameEvent() const override { return gameEvent; }
    InternalEvent* Response() override { return &response; }

protected:
    AuthoredGameEventListener() = default;
};

// Registers a channel's bindable `Raise`.
template <class Channel>
void DescribeGameEvent(engine::TypeBuilder<Channel>& type) {
    type.Method("Raise", &Channel::Raise);
}

// Registers an authored listener's `gameEvent` and `response`, and its bindable `OnEventRaised`.
template <class Listener>
void DescribeGameEventListener(engine::TypeBuilder<Listener>& type) {
    type.Field("gameEvent", &Listener::gameEvent)
        .Field("response", &Listener::response)
        .Method("OnEventRaised", &Listener::OnEventRaised);
}

}  // namespace Quillfen::GameEvents
