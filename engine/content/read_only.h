#pragma once

#include "engine/core/type_registry.h"

namespace engine {

// A field marker for an output: a value the component or a tool computes and the designer reads
// but does not set (a prediction's duration, a tool's preview).
//
//   type.Field("pathDuration", &SplinePredictionTool::pathDuration).With(ReadOnlyAttribute{});
//
// Content may carry it, but files are written without it (nothing in them is authored), copies
// keep it, and `quillrun tool call --set` refuses it.
struct ReadOnlyAttribute {
    void ApplyTo(FieldInfo& field) const { field.readOnly = true; }
};

}  // namespace engine
