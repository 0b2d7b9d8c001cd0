/*
 * Registers action maps and their parts with the content system and checks a map's contents. The
 * enum tables give the spellings that content uses for keys, action types and controls. CheckMap
 * is attached to InputActionMap as its validator and goes through the actions in order, testing
 * names first and then whether each binding suits its action's type. Find serves lookups by name
 * afterwards and relies on those names being unique.
 */
#include "engine/input/input_action_map.h"

#include <fmt/core.h>

#include "engine/content/field_range.h"
#include "engine/content/registration.h"

namespace engine {
namespace {

using Control = InputBinding::Control;

// A key suits both buttons and axes, while the other controls each belong to a single type.
// InputAction::Read does not test this pairing, so a new control needs a place here as well as a
// case there.
bool Fits(InputActionType type, Control control) {
    switch (type) {
        case InputActionType::Button:
            return control == Control::PointerPress || control == Control::Key;
        case InputActionType::Axis:
            return control == Control::HorizontalDrag || control == Control::Key;
        case InputActionType::Vector:
            return control == Control::PointerPosition || control == Control::PointerDelta;
    }
    // Reached only by a value that is none of the enumerators.
    return false;
}

// Indexed by the integer value of InputActionType, so the entries must keep the order Button,
// Axis, Vector, and a new type needs its own sentence.
constexpr std::string_view kWhatFits[] = {
    "a Button action reads the pointer's press and keys",
    "an Axis action reads horizontal drags and keys",
    "a Vector action reads the pointer's position and delta",
};

// The objects returned by At are kept in named locals so that they live through the checks they
// belong to; the inner blocks end one before the next begins. Keep each Fail inside the block of
// the field it is about.
void CheckMap(InputActionMap& map, ContentReader& reader) {
    auto scope = reader.At("actions");
    for (std::size_t i = 0; i < map.actions.size(); ++i) {
        auto at = reader.At(i);
        const InputActionDefinition& action = map.actions[i];
        {
            auto name = reader.At("name");
            if (action.name.empty()) reader.Fail("an action needs a name");
            // Comparing with earlier actions only reports a pair once, at the later one: if
            // actions 0 and 2 are both "Run", the message belongs to action 2.
            for (std::size_t j = 0; j < i; ++j) {
                if (map.actions[j].name == action.name)
                    reader.Fail(fmt::format("the action '{}' is declared twice", action.name));
            }
        }
        auto bindings = reader.At("bindings");
        for (std::size_t b = 0; b < action.bindings.size(); ++b) {
            auto binding = reader.At(b);
            const InputBinding& bound = action.bindings[b];
            if (!Fits(action.type, bound.control)) {
                auto control = reader.At("control");
                reader.Fail(std::string(kWhatFits[static_cast<int>(action.type)]));
            }
            // Key::None is the default of InputBinding::key, so this also catches a key binding
            // whose key was left out.
            if (bound.control == Control::Key && bound.key == Key::None) {
                auto key = reader.At("key");
                reader.Fail("a key binding names its key");
            }
        }
    }
}

}  // namespace

// Names are compared exactly, case included. Returns null when no action matches; the pointer
// leads into `actions` and is good only while that list is unchanged.
const InputActionDefinition* InputActionMap::Find(std::string_view name) const {
    for (const InputActionDefinition& action : actions) {
        if (action.name == name) return &action;
    }
    return nullptr;
}

// Input recordings use these names too, through the type registry, so renaming one makes existing
// recordings that mention it unreadable. Every enumerator is listed except Count, which is only
// the number of keys. A key added to the enum needs a row here before content or recordings can
// name it.
ENGINE_REGISTER_ENUM(Key, "Key",
                     {{"None", Key::None},
                      {"A", Key::A},
                      {"B", Key::B},
                      {"C", Key::C},
                      {"D", Key::D},
                      {"E", Key::E},
                      {"F", Key::F},
                      {"G", Key::G},
                      {"H", Key::H},
                      {"I", Key::I},
                      {"J", Key::J},
                      {"K", Key::K},
                      {"L", Key::L},
                      {"M", Key::M},
                      {"N", Key::N},
                      {"O", Key::O},
                      {"P", Key::P},
                      {"Q", Key::Q},
                      {"R", Key::R},
                      {"S", Key::S},
                      {"T", Key::T},
                      {"U", Key::U},
                      {"V", Key::V},
                      {"W", Key::W},
                      {"X", Key::X},
                      {"Y", Key::Y},
                      {"Z", Key::Z},
                      {"Digit0", Key::Digit0},
                      {"Digit1", Key::Digit1},
                      {"Digit2", Key::Digit2},
                      {"Digit3", Key::Digit3},
                      {"Digit4", Key::Digit4},
                      {"Digit5", Key::Digit5},
                      {"Digit6", Key::Digit6},
                      {"Digit7", Key::Digit7},
                      {"Digit8", Key::Digit8},
                      {"Digit9", Key::Digit9},
                      {"Space", Key::Space},
                      {"Enter", Key::Enter},
                      {"Escape", Key::Escape},
                      {"Tab", Key::Tab},
                      {"Backspace", Key::Backspace},
                      {"LeftArrow", Key::LeftArrow},
                      {"RightArrow", Key::RightArrow},
                      {"UpArrow", Key::UpArrow},
                      {"DownArrow", Key::DownArrow},
                      {"LeftShift", Key::LeftShift},
                      {"RightShift", Key::RightShift},
                      {"LeftCtrl", Key::LeftCtrl},
                      {"RightCtrl", Key::RightCtrl}});

ENGINE_REGISTER_ENUM(InputActionType, "InputActionType",
                     {{"Button", InputActionType::Button},
                      {"Axis", InputActionType::Axis},
                      {"Vector", InputActionType::Vector}});

// Registered as "InputControl", without the name of the struct the enum is nested in.
ENGINE_REGISTER_ENUM(InputBinding::Control, "InputControl",
                     {{"PointerPress", Control::PointerPress},
                      {"PointerPosition", Control::PointerPosition},
                      {"PointerDelta", Control::PointerDelta},
                      {"HorizontalDrag", Control::HorizontalDrag},
                      {"Key", Control::Key}});

// The range belongs to dragLength, the field just before it. InputAction::Read divides by that
// length, so zero must not get through.
ENGINE_REGISTER_TYPE(InputBinding, "InputBinding") {
    type.Field("control", &InputBinding::control)
        .Field("key", &InputBinding::key)
        .Field("value", &InputBinding::value)
        .Field("dragLength", &InputBinding::dragLength)
        .With(Range::Above(0));
}

// Content knows the definition as "InputAction"; the runtime class of that name is built from it
// and is not registered here.
ENGINE_REGISTER_TYPE(InputActionDefinition, "InputAction") {
    type.Field("name", &InputActionDefinition::name)
        .Field("type", &InputActionDefinition::type)
        .Field("bindings", &InputActionDefinition::bindings);
}

ENGINE_REGISTER_TYPE(InputActionMap, "InputActionMap") {
    type.Field("actions", &InputActionMap::actions).Validate(&CheckMap);
}

}  // namespace engine
