#include "engine/math/matrix4x4.h"

#include <gtest/gtest.h>

namespace {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

TEST(Matrix4x4Test, TrsPlacesPointsAsATransformDoes) {
    const Quaternion turn = Quaternion::Euler(10, 90, 30);
    const Vector3 at{1, 2, 3}, scale{2, 3, 4}, local{0.5f, -1, 2};
    const Matrix4x4 trs = Matrix4x4::TRS(at, turn, scale);
    EXPECT_EQ(trs.MultiplyPoint3x4(local), at + turn * Vector3::Scale(scale, local));
    EXPECT_EQ(trs.MultiplyVector(local), turn * Vector3::Scale(scale, local));
    EXPECT_EQ(Matrix4x4::Translate(at) * Matrix4x4::Rotate(turn) * Matrix4x4::Scale(scale), trs);
}

TEST(Matrix4x4Test, InverseUndoesAndSingularGivesZero) {
    const Matrix4x4 trs = Matrix4x4::TRS({4, -2, 7}, Quaternion::Euler(30, -45, 60), {1, 2, 0.5f});
    EXPECT_EQ(trs * trs.Inverse(), Matrix4x4::Identity());
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 1.5f, 0.3f, 100);
    EXPECT_EQ(projection.Inverse() * projection, Matrix4x4::Identity());
    EXPECT_EQ(Matrix4x4::Scale({1, 0, 1}).Inverse(), Matrix4x4{});
    EXPECT_EQ(trs.Transpose().Transpose(), trs);
}

TEST(Matrix4x4Test, PerspectiveMapsTheLeftHandedFrustumOntoClipSpace) {
    const Matrix4x4 p = Matrix4x4::Perspective(90, 2, 1, 10);
    // Ahead is +z: the near plane's centre goes to depth -1, the far plane's to +1.
    EXPECT_EQ(p.MultiplyPoint({0, 0, 1}), (Vector3{0, 0, -1}));
    EXPECT_EQ(p.MultiplyPoint({0, 0, 10}), (Vector3{0, 0, 1}));
    // At 90 degrees the top edge at distance d is d up; the right edge is aspect times further.
    EXPECT_NEAR(p.MultiplyPoint({0, 5, 5}).y, 1.0f, 1e-6f);
    EXPECT_NEAR(p.MultiplyPoint({10, 0, 5}).x, 1.0f, 1e-6f);
    EXPECT_EQ(Matrix4x4::Ortho(0, 200, 0, 100, -1, 1).MultiplyPoint({200, 100, 0}),
              (Vector3{1, 1, 0}));
}

}  // namespace
