/*
 * Checks what an AnimationCurve returns between, on and outside its keys, and that edits keep the
 * keys sorted. A table pairs each curve with times and expected values, and one loop evaluates
 * them all. NaN time and editing have their own tests; in the editing test each index depends on
 * the calls before it.
 */
#include "engine/math/animation_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/mathf.h"

namespace engine {
namespace {

struct Sample {
    float time, value;
};

struct CurveCase {
    const char* name;
    AnimationCurve curve;
    std::vector<Sample> samples;
};

// The garbage tangents catch a segment reading the wrong side of its keys.
constexpr float kUnused = 100;

// Ease in-out at time 1 is a quarter of the way: 3 * 0.0625 - 2 * 0.015625 = 0.15625. An infinite
// tangent on either side of a segment makes it a step that holds the left value until the right
// key's time. Where two keys share a time, the later one counts from that time on.
TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndHoldsOutsideTheKeys) {
    const CurveCase cases[] = {
        {"linear",
         AnimationCurve::Linear(1, 2, 3, 6),
         {{1, 2}, {1.5f, 3}, {2, 4}, {3, 6}, {-10, 2}, {10, 6}}},
        {"ease in-out",
         AnimationCurve::EaseInOut(0, 0, 4, 1),
         {{0, 0}, {1, 0.15625f}, {2, 0.5f}, {3, 0.84375f}, {4, 1}, {5, 1}}},
        // Slopes are per time unit: over a span of 2 the bump is twice as high as over 1.
        {"bump over a span of 2",
         AnimationCurve{{0, 0, kUnused, 2}, {2, 0, -2, kUnused}},
         {{1, 1}, {0, 0}, {2, 0}}},
        {"unsorted keys", AnimationCurve{{2, 5}, {0, 1}, {1, 3}}, {{-1, 1}, {0.5f, 2}, {3, 5}}},
        {"step out",
         AnimationCurve{{0, 1, 0, Mathf::Infinity}, {1, 5}},
         {{0, 1}, {0.5f, 1}, {0.999f, 1}, {1, 5}}},
        {"step in",
         AnimationCurve{{0, 1}, {1, 5, Mathf::NegativeInfinity, 0}},
         {{0.5f, 1}, {1, 5}}},
        {"jump at a doubled key",
         AnimationCurve{{0, 0}, {1, 0}, {1, 9}, {2, 9}},
         {{0.9f, 0}, {1, 9}, {1.5f, 9}}},
        {"constant", AnimationCurve::Constant(0, 1, 7), {{-1, 7}, {0.3f, 7}, {2, 7}}},
        {"single key", AnimationCurve{{3, 4}}, {{-1, 4}, {3, 4}, {9, 4}}},
        {"no keys", AnimationCurve{}, {{0, 0}, {5, 0}}},
    };
    for (const CurveCase& c : cases) {
        for (const Sample& s : c.samples) {
            EXPECT_NEAR(c.curve.Evaluate(s.time), s.value, 1e-5f) << c.name << " at " << s.time;
        }
    }
}

// NaN compares false with everything, so a search by time cannot place it; the first key's value
// is the defined answer.
TEST(AnimationCurveTest, NanTimeReadsTheFirstKey) {
    const AnimationCurve curve = AnimationCurve::Linear(0, 3, 1, 4);
    EXPECT_EQ(curve.Evaluate(std::nanf("")), 3.0f);
}

TEST(AnimationCurveTest, EditingKeepsKeysSortedAndReportsIndices) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(2, 20), 0);
    EXPECT_EQ(curve.AddKey(0, 0), 0);
    EXPECT_EQ(curve.AddKey(Keyframe{1, 10, 0.5f, 0.5f}), 1);
    EXPECT_EQ(curve.AddKey(1, 11), 2);  // after the existing key at the same time
    EXPECT_EQ(curve.Length(), 4);

    // The moved key is sorted in again and its new index returned: the order becomes (1, 10), (1,
    // 11), (2, 20), (3, 30). A bad index changes nothing.
    EXPECT_EQ(curve.MoveKey(0, Keyframe{3, 30}), 3);
    EXPECT_EQ(curve.MoveKey(7, Keyframe{3, 30}), -1);
    curve.RemoveKey(1);  // the (1, 11) key
    curve.RemoveKey(-1);
    curve.RemoveKey(99);

    std::vector<float> times, values;
    for (const Keyframe& k : curve.Keys()) {
        times.push_back(k.time);
        values.push_back(k.value);
    }
    EXPECT_EQ(times, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(values, (std::vector<float>{10, 20, 30}));
    EXPECT_EQ(curve.Keys()[0].outTangent, 0.5f);
}

}  // namespace
}  // namespace engine
