#include "engine/content/field_range.h"

#include <fmt/core.h>

#include <cmath>

namespace engine {

std::string Range::Refusal(const Json& value) const {
    // Other kinds of value are the codec's to refuse; a field may take more than numbers.
    if (!value.is_number()) return {};
    const double v = value.get<double>();
    const bool low = leastExcluded ? !(v > least) : !(v >= least);
    if (!low && v <= most) return {};
    std::string wanted;
    if (std::isinf(most)) {
        wanted = fmt::format("{} {}", leastExcluded ? "greater than" : "of at least", least);
    } else if (std::isinf(least)) {
        wanted = fmt::format("of at most {}", most);
    } else if (leastExcluded) {
        wanted = fmt::format("greater than {} and at most {}", least, most);
    } else {
        wanted = fmt::format("from {} to {}", least, most);
    }
    return fmt::format("expected a number {}, got {}", wanted, value.dump());
}

}  // namespace engine
