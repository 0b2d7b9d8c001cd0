/*
 * Fires authored events chosen by position or by key. A key is first turned into its position, so
 * both routes end at the same range check before an event is invoked.
 */
#include "framework/common/notifier.h"

#include <algorithm>

#include "engine/content/registration.h"

namespace Quillfen::CommonTools::Utils {

void Notifier::Notify(int index) {
    if (index >= 0 && index < static_cast<int>(events.size()))
        events[static_cast<std::size_t>(index)].Invoke();
}

void Notifier::Call(std::string eventName) {
    const auto key = std::find(eventsKeys.begin(), eventsKeys.end(), eventName);
    // The second of two keys gives position 1 and fires events[1]; if only one event is listed,
    // the check in Notify drops the call.
    if (key != eventsKeys.end()) Notify(static_cast<int>(key - eventsKeys.begin()));
}

ENGINE_REGISTER_TYPE(Notifier, "Notifier") {
    type.Field("events", &Notifier::events)
        .Field("eventsKeys", &Notifier::eventsKeys)
        .Method("Notify", &Notifier::Notify)
        .Method("Call", &Notifier::Call);
}

}  // namespace Quillfen::CommonTools::Utils
