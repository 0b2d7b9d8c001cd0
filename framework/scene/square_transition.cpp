/*
 * Builds a grid of cloned squares once at start, then on each update derives every square's scale
 * and opacity from one animated percentage. The grid is filled line by line, and a square's place
 * in that list decides when it appears, so the order of building is the order of the animation.
 */
#include "framework/scene/square_transition.h"

#include <cmath>

#include "engine/content/registration.h"
#include "engine/core/log.h"
#include "engine/math/mathf.h"
#include "engine/scene/instantiate.h"

namespace Quillfen::SceneManager::Transitions {

using engine::RectTransform;

void SquareTransition::OnCreate() {
    squareA->SetActive(false);
    squareB->SetActive(false);
    _squares.clear();
}

void SquareTransition::OnStart() {
    auto* cover = dynamic_cast<RectTransform*>(&GetTransform());
    auto* templateA = dynamic_cast<RectTransform*>(&squareA->GetTransform());
    if (!cover || !templateA) {
        engine::Log::Error("SquareTransition: the cover and its squares need layout rectangles",
                           this);
        return;
    }
    _rectTransform = cover;
    const engine::Vector2 size = cover->Size(), a = templateA->Size();
    if (a.x <= 0 || a.y <= 0) return;
    // Rounded up so that the last column still reaches the far edge: a cover 110 wide with squares
    // 20 wide gets 6 columns.
    _columnCount = static_cast<int>(std::ceil(size.x / a.x));
    _lineCount = static_cast<int>(std::ceil(size.y / a.y));
    for (int l = 0; l < _lineCount; ++l) {
        for (int c = 0; c < _columnCount; ++c) {
            // Neighbours differ in parity, which makes the checkerboard. With 3 columns the first
            // cell gives 3 % 2 = 1 and takes squareA; with 4 it takes squareB.
            const engine::SceneObject& original =
                (l + c + _columnCount) % 2 == 1 ? *squareA : *squareB;
            engine::SceneObject& clone = engine::Instantiate(original, cover);
            auto* rect = dynamic_cast<RectTransform*>(&clone.GetTransform());
            if (!rect) continue;
            const engine::Vector2 own = rect->Size();
            // Places centres relative to the middle: with a cover 100 wide and squares 20 wide,
            // column 0 lands at x = -40 and column 4 at 40.
            rect->SetLocalPositionKeepingAnchors(
                {own.x * static_cast<float>(c) - size.x / 2 + own.x / 2,
                 own.y * static_cast<float>(l) - size.y / 2 + a.y / 2, 0});
            _squares.emplace_back(clone.GetComponent<engine::Image>());
        }
    }
}

void SquareTransition::OnUpdate() {
    const float p = transitionPercent;
    const float n = static_cast<float>(_squares.size());
    for (std::size_t k = 0; k < _squares.size(); ++k) {
        engine::Image* square = _squares[k].Get();
        // A skipped square still counts in k and n, so the timing of the others does not shift.
        if (!square) continue;
        const float b = static_cast<float>(k + 1) / n;
        // Later squares have a larger b and start later. With four squares at p = 0.5, the first
        // gets 0.5 - 0.0625 = 0.4375 and the last 0.5 - 1, clamped to 0. At p = 1 even the last
        // reaches 2 - 1 = 1.
        const float alpha = engine::Mathf::Clamp(2 * p * p - b * b, 0.0f, 1.0f);
        square->GetTransform().SetLocalScale({alpha, alpha, 0});
        square->color.a = alpha;
        square->Owner().SetActive(true);
    }
}

ENGINE_REGISTER_TYPE(SquareTransition, "SquareTransition") {
    type.Field("squareA", &SquareTransition::squareA)
        .Field("squareB", &SquareTransition::squareB)
        .Field("transitionPercent", &SquareTransition::transitionPercent);
}

}  // namespace Quillfen::SceneManager::Transitions
