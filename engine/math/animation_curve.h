#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

// One control point of an AnimationCurve. Tangents are slopes (value units per time unit);
// an infinite tangent on either side of a segment turns it into a step.
struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

// A value over time: keys sorted by time, joined by cubic Hermite segments, held flat at the
// first and last key's value outside their range.
class AnimationCurve {
public:
    AnimationCurve() = default;
    AnimationCurve(std::initializer_list<Keyframe> keys);
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line through both points, held flat beyond them.
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // An S-curve from v0 to v1 with zero slope at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // 0 for an empty curve. Never allocates, so it is safe on the frame's hot path.
    float Evaluate(float time) const;

    // Inserts after any keys at the same time (so a pair of keys can author a jump) and
    // returns the new key's index. The (time, value) form uses flat tangents.
    int AddKey(float time, float value);
    int AddKey(Keyframe key);
    // Replaces the key at index and re-sorts; returns its new index, or -1 for a bad index.
    int MoveKey(int index, Keyframe key);
    // Ignores a bad index.
    void RemoveKey(int index);

    const std::vector<Keyframe>& Keys() const { return keys_; }
    // The number of keys.
    int Length() const { return static_cast<int>(keys_.size()); }

private:
    bool ValidIndex(int index) const { return index >= 0 && index < Length(); }

    std::vector<Keyframe> keys_;
};

}  // namespace engine
