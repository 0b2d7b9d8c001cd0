/*
 * Turns shared values into label text on each update. IntDisplay, FloatDisplay and StringDisplay
 * get their value as text and pass it to BaseDisplay's Show, which runs it through the authored
 * pattern and sets the label. Subtext instead mirrors another label, and IntCondition switches an
 * object on or off. The registrations at the end expose the authored fields by name.
 */
#include "framework/ui/displays.h"

#include <fmt/format.h>

#include <iterator>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "framework/ui/formatting.h"

namespace Quillfen::UI {

void BaseDisplay::OnCreate() {
    if (!textMesh) textMesh = GetComponent<engine::Text>();
}

bool BaseDisplay::HasLabel() {
    if (textMesh) return true;
    engine::Log::Error(fmt::format("{}: no text label to show the value in", Type()->Name()), this);
    return false;
}

// The value goes in as text, so a number format in the pattern has no effect here: 7 through
// "Stage {0:D3}" gives "Stage 7". valueText must not view _text, which is cleared before the value
// is read.
bool BaseDisplay::Show(std::string_view valueText) {
    if (!HasLabel()) return false;
    if (!CompositeFormat(_text, pattern, FormatArg::Of(valueText), &_error)) {
        engine::Log::Error(fmt::format("{}: the pattern '{}' is not a valid format: {}",
                                       Type()->Name(), pattern, _error),
                           this);
        return false;
    }
    textMesh->SetText(_text);
    return true;
}

void BaseDisplay::UpdateValue(std::string_view value) {
    Show(value);
}

void IntDisplay::OnUpdate() {
    if (intValue.IsMissing()) {
        engine::Log::Error("IntDisplay: its shared integer is missing", this);
        return;
    }
    // Widened before the addition, so that adding 1 to 2147483647 gives 2147483648 rather than
    // overflowing 32 bits.
    const std::int64_t value = std::int64_t{intValue.Value()} + (add1ToValue ? 1 : 0);
    // The same value through the same pattern gives the same text: nothing to do.
    if (_hasShown && value == _shown && pattern == _shownPattern && textMesh) return;
    _valueText.clear();
    fmt::format_to(std::back_inserter(_valueText), "{}", value);
    // A failed Show leaves _hasShown false, so the next update tries again even with the same
    // value and pattern.
    _hasShown = Show(_valueText);
    _shown = value;
    _shownPattern = pattern;
}

void FloatDisplay::OnUpdate() {
    if (floatValue.IsMissing()) {
        engine::Log::Error("FloatDisplay: its shared float is missing", this);
        return;
    }
    // Formats on every update, without the early return that IntDisplay has. The buffer is cleared
    // first because AppendGeneral only appends.
    _valueText.clear();
    AppendGeneral(_valueText, floatValue.Value());
    Show(_valueText);
}

void StringDisplay::OnUpdate() {
    if (stringValue.IsMissing()) {
        engine::Log::Error("StringDisplay: its shared string is missing", this);
        return;
    }
    Show(stringValue.Value());
}

void Subtext::Find() {
    _textMesh = GetComponent<engine::Text>();
    // Cleared first, so that a walk that finds no second label leaves null rather than an earlier
    // parent.
    _parentTextMesh = nullptr;
    // The second label found from its own object up: the first is its own.
    int found = 0;
    for (const engine::SceneObject* node = &Owner(); node; node = node->Parent()) {
        if (auto* label = node->GetComponent<engine::Text>(); label && ++found == 2) {
            _parentTextMesh = label;
            return;
        }
    }
}

void Subtext::OnEnable() {
    Find();
}

void Subtext::OnUpdate() {
    if (!_textMesh || !_parentTextMesh) Find();
    engine::Text& own = *_textMesh;
    const engine::Text& parent = *_parentTextMesh;
    own.SetText(parent.GetText());
    own.SetFontSize(parent.FontSize());
}

void IntCondition::OnUpdate() {
    target->SetActive(reference.Value() == targetValue);
}

ENGINE_REGISTER_TYPE(BaseDisplay, "BaseDisplay") {
    type.Field("pattern", &BaseDisplay::pattern).Field("textMesh", &BaseDisplay::textMesh);
}
ENGINE_REGISTER_TYPE(IntDisplay, "IntDisplay") {
    type.Base<BaseDisplay>()
        .Field("intValue", &IntDisplay::intValue)
        .Field("add1ToValue", &IntDisplay::add1ToValue);
}
ENGINE_REGISTER_TYPE(FloatDisplay, "FloatDisplay") {
    type.Base<BaseDisplay>().Field("floatValue", &FloatDisplay::floatValue);
}
ENGINE_REGISTER_TYPE(StringDisplay, "StringDisplay") {
    type.Base<BaseDisplay>().Field("stringValue", &StringDisplay::stringValue);
}
// Registers no fields, because both labels are looked up by Find.
ENGINE_REGISTER_TYPE(Subtext, "Subtext") {}
ENGINE_REGISTER_TYPE(IntCondition, "IntCondition") {
    type.Field("reference", &IntCondition::reference)
        .Field("targetValue", &IntCondition::targetValue)
        .Field("target", &IntCondition::target);
}

}  // namespace Quillfen::UI
