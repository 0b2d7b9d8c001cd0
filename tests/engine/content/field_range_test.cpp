/*
 * Checks which numbers a range accepts and how its refusal is worded, from a table of cases where
 * an empty text means accepted.
 */
#include "engine/content/field_range.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

using engine::Json;
using engine::Range;

TEST(Range, RefusesNumbersOutsideItAndLeavesOtherKindsToTheCodec) {
    struct Case {
        Range range;
        Json value;
        const char* refusal;  // empty: accepted
    };
    // Above leaves its lower bound out, so 0 is refused, while From lets 0.1 itself in; an upper
    // bound is included. The text "wide" passes, since a range judges numbers alone.
    const Case cases[] = {
        {Range::Above(0), 0.5, ""},
        {Range::Above(0), 0, "expected a number greater than 0, got 0"},
        {Range::Above(0), -3, "expected a number greater than 0, got -3"},
        {Range::From(0.1), 0.1, ""},
        {Range::From(0.1), 0.05, "expected a number of at least 0.1, got 0.05"},
        {Range::From(0.001, 0.1), 0.1, ""},
        {Range::From(0.001, 0.1), 5, "expected a number from 0.001 to 0.1, got 5"},
        {Range::Above(0, 1), 2, "expected a number greater than 0 and at most 1, got 2"},
        {Range{-std::numeric_limits<double>::infinity(), 1, false}, 2,
         "expected a number of at most 1, got 2"},
        {Range::Above(0), "wide", ""},
    };
    // The value is printed on failure to tell the cases apart.
    for (const Case& c : cases) EXPECT_EQ(c.range.Refusal(c.value), c.refusal) << c.value.dump();
}

}  // namespace
