#pragma once

#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "framework/scriptable/references.h"

namespace Quillfen::UI {

// A label showing a value through a composite-format pattern, every frame. The text is
// formatted into a buffer kept from frame to frame and set only when it differs, so a label
// whose value stands still costs a comparison.
class BaseDisplay : public engine::Component {
public:
    std::string pattern = "- Stage {0} -";  // authored
    engine::Ref<engine::Text> textMesh;     // authored; the own label when empty

    void OnCreate() override;

protected:
    void UpdateValue(std::string_view value);
    // Formats the value's text with the pattern into the label; false when it could not.
    bool Show(std::string_view valueText);
    // True when the label must be set (the label was missing is said here).
    bool HasLabel();

    std::string _valueText;
    std::string _text;
    std::string _error;
};

class IntDisplay : public BaseDisplay {
public:
    References::IntReference intValue;  // authored
    bool add1ToValue = false;           // authored

    void OnUpdate() override;

private:
    std::int64_t _shown = 0;
    std::string _shownPattern;
    bool _hasShown = false;
};

class FloatDisplay : public BaseDisplay {
public:
    References::FloatReference floatValue;  // authored

    void OnUpdate() override;
};

class StringDisplay : public BaseDisplay {
public:
    References::StringReference stringValue;  // authored

    void OnUpdate() override;
};

// A label that copies the text and the size of the label above it (its parent's, or the
// nearest ancestor's): a shadow or an outline under a main label.
class Subtext : public engine::Component {
public:
    void OnEnable() override;
    void OnUpdate() override;

private:
    void Find();

    engine::Ref<engine::Text> _textMesh;
    engine::Ref<engine::Text> _parentTextMesh;
};

// Shows `target` exactly while the shared integer equals `targetValue`.
class IntCondition : public engine::Component {
public:
    References::IntReference reference;       // authored
    int targetValue = 1;                      // authored
    engine::Ref<engine::SceneObject> target;  // authored

    void OnUpdate() override;
};

}  // namespace Quillfen::UI
