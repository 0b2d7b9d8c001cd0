#pragma once

#include <string>
#include <vector>

#include "engine/core/bindable_event.h"
#include "engine/core/component.h"

namespace Quillfen::CommonTools::Utils {

// A list of authored events, fired by position or by the key listed at the same position (the two
// lists are parallel), so that animation events and buttons can pick one by number or by name.
class Notifier : public engine::Component {
public:
    std::vector<engine::BindableEvent<>> events;  // authored
    std::vector<std::string> eventsKeys;          // authored

    // Fires events[index]; an index outside the list does nothing.
    void Notify(int index);
    // Fires the event at the position of the first key equal to `eventName`; a name not listed,
    // or a key without an event at its position, does nothing.
    void Call(std::string eventName);
};

}  // namespace Quillfen::CommonTools::Utils
