#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "framework/scriptable/references.h"
#include "framework/ui/gauge.h"

// Shows a shared float (the race progression, say) on the gauge of the same object whenever it
// changes, unclamped.
class VariableToGauge : public engine::Component {
public:
    Quillfen::References::FloatReference value;  // authored
    engine::Ref<Quillfen::UI::Gauge> gauge;      // the own gauge
    float previousValue = -1;

    void OnCreate() override;
    void OnUpdate() override;
};
