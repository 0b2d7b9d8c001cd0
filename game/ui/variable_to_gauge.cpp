/*
 * Passes the value on only when it differs from the last one passed, so an unchanged value costs
 * one comparison a frame.
 */
#include "game/ui/variable_to_gauge.h"

#include "engine/content/registration.h"

void VariableToGauge::OnCreate() {
    gauge = GetComponent<Quillfen::UI::Gauge>();
}

void VariableToGauge::OnUpdate() {
    const float v = value.Value();
    if (v == previousValue) return;
    previousValue = v;
    gauge->OnProgress(v);
}

ENGINE_REGISTER_TYPE(VariableToGauge, "VariableToGauge") {
    type.Field("value", &VariableToGauge::value);
}
