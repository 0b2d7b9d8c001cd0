/*
 * Drives a square transition over a 1080 by 1920 cover and checks the clones it makes of two 100
 * by 100 squares, a red A and a blue B. The fixture builds the cover, links both squares to the
 * component and activates it; a test then sets transitionPercent, calls Tick and reads the clones
 * back through Squares().
 */
#include "framework/scene/square_transition.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/ui_fixture.h"

namespace {

using Quillfen::SceneManager::Transitions::SquareTransition;

class SquareTransitionTest : public testing_support::UiTest {
protected:
    engine::RectTransform& cover = Child("cover", {1080, 1920});
    SquareTransition& squares = MakeSquares();

    SquareTransition& MakeSquares() {
        engine::RectTransform& a = RectObject("A", &cover, {100, 100});
        engine::RectTransform& b = RectObject("B", &cover, {100, 100});
        a.Owner().AddComponent<engine::Image>().color = {1, 0, 0, 1};
        b.Owner().AddComponent<engine::Image>().color = {0, 0, 1, 1};
        // The cover is inactive while the component is added, so squareA and squareB are linked
        // before it first becomes active.
        cover.Owner().SetActive(false);
        auto& added = cover.Owner().AddComponent<SquareTransition>();
        added.squareA = &a.Owner();
        added.squareB = &b.Owner();
        cover.Owner().SetActive(true);
        return added;
    }
};

TEST_F(SquareTransitionTest, ACheckerboardOfSquaresCoversTheRectangle) {
    Tick();
    // 1080 / 100 = 10.8 and 1920 / 100 = 19.2 both round up, which gives 11 columns, 20 lines and
    // 220 squares.
    EXPECT_EQ(squares.ColumnCount(), 11);
    EXPECT_EQ(squares.LineCount(), 20);
    ASSERT_EQ(squares.Squares().size(), 220u);
    const engine::Image& first = *squares.Squares()[0].Get();
    const engine::Image& second = *squares.Squares()[1].Get();
    EXPECT_EQ(first.color.r, 1);  // a clone of A: 0 + 0 + 11 is odd
    EXPECT_EQ(second.color.b, 1);
    // Line 0 is the bottom row, column 0 the left column, each square centred in its cell.
    EXPECT_EQ(first.GetTransform().LocalPosition(), (engine::Vector3{-490, -910, 0}));
    EXPECT_EQ(squares.Squares()[12].Get()->GetTransform().LocalPosition(),
              (engine::Vector3{-390, -810, 0}));
}

TEST_F(SquareTransitionTest, SquaresGrowAndFadeInInOrder) {
    const float n = 220;
    for (const float p : {0.0f, 0.5f, 1.0f}) {
        squares.transitionPercent = p;
        Tick();
        for (std::size_t k = 0; k < squares.Squares().size(); ++k) {
            const engine::Image& square = *squares.Squares()[k].Get();
            const float b = static_cast<float>(k + 1) / n;
            // At p = 0.5 the first term is 0.5: square 0, with b = 1/220, gets almost all of it,
            // and squares from b = 0.707 on stay at 0. At p = 1 the term is 2, so even the last
            // square, with b = 1, reaches 1.
            const float a = std::clamp(2 * p * p - b * b, 0.0f, 1.0f);
            EXPECT_FLOAT_EQ(square.color.a, a) << p << " " << k;
            EXPECT_FLOAT_EQ(square.GetTransform().LocalScale().x, a) << p << " " << k;
            EXPECT_TRUE(square.Owner().ActiveSelf());
            if (p == 0.5f && b >= std::sqrt(0.5f)) {
                EXPECT_EQ(a, 0) << k;
            }
            if (p == 1.0f) {
                EXPECT_EQ(a, 1) << k;
            }
        }
        if (p == 0.5f) {
            EXPECT_NEAR(squares.Squares()[0].Get()->color.a, 0.5f, 1e-4f);
        }
    }
}

}  // namespace
