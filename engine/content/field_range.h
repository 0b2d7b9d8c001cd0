#pragma once

#include <limits>
#include <string>

#include "engine/content/content_io.h"
#include "engine/core/type_registry.h"

namespace engine {

// A field marker for an authored number the engine depends on, checked as the field is read:
//
//   type.Field("width", &PathMeshMaker::width).With(engine::Range::Above(0));
//
// A value outside the range is refused with the file, the JSON path and the range it must lie in.
struct Range {
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
    bool leastExcluded = false;

    // Greater than `least` (and at most `most`).
    static Range Above(double least, double most = std::numeric_limits<double>::infinity()) {
        return {least, most, true};
    }
    // From `least` to `most`, both allowed.
    static Range From(double least, double most = std::numeric_limits<double>::infinity()) {
        return {least, most, false};
    }

    // Why `value` is refused, or an empty text.
    std::string Refusal(const Json& value) const;
    void ApplyTo(FieldInfo& field) const {
        field.check = [range = *this](const Json& value) { return range.Refusal(value); };
    }
};

}  // namespace engine
