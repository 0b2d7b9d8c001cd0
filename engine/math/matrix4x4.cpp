/*
 * Builds transform and projection matrices, applies them to points and directions, and inverts
 * them. Entries are reached through the (row, column) accessor, so the formulas read as in
 * ordinary matrix notation whatever the storage order. Translation sits in the last column and the
 * bottom row produces w, which matters only for projections. Results are built in a fresh matrix,
 * so an operand can safely be assigned its own result.
 */
#include "engine/math/matrix4x4.h"

#include <cmath>
#include <ostream>

#include "engine/math/mathf.h"

namespace engine {

Matrix4x4 Matrix4x4::Translate(Vector3 offset) {
    Matrix4x4 r = Identity();
    r(0, 3) = offset.x;
    r(1, 3) = offset.y;
    r(2, 3) = offset.z;
    return r;
}

// Expects a unit quaternion, since nothing is normalised here and another length would distort the
// result. A quarter turn about z has z = w = 0.7071, which gives r(0, 0) = 0, r(0, 1) = -1 and
// r(1, 0) = 1, so the x axis turns onto y.
Matrix4x4 Matrix4x4::Rotate(Quaternion q) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    Matrix4x4 r = Identity();
    r(0, 0) = 1 - 2 * (y * y + z * z);
    r(0, 1) = 2 * (x * y - z * w);
    r(0, 2) = 2 * (x * z + y * w);
    r(1, 0) = 2 * (x * y + z * w);
    r(1, 1) = 1 - 2 * (x * x + z * z);
    r(1, 2) = 2 * (y * z - x * w);
    r(2, 0) = 2 * (x * z - y * w);
    r(2, 1) = 2 * (y * z + x * w);
    r(2, 2) = 1 - 2 * (x * x + y * y);
    return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 scale) {
    Matrix4x4 r = Identity();
    r(0, 0) = scale.x;
    r(1, 1) = scale.y;
    r(2, 2) = scale.z;
    return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 r = Rotate(rotation);
    // Scaling the columns of the rotation equals multiplying by a scale matrix on its right, so
    // the scale acts before the rotation. Writing the translation straight into the last column
    // then saves two full matrix products.
    for (int row = 0; row < 3; ++row) {
        r(row, 0) *= scale.x;
        r(row, 1) *= scale.y;
        r(row, 2) *= scale.z;
    }
    r(0, 3) = position.x;
    r(1, 3) = position.y;
    r(2, 3) = position.z;
    return r;
}

Matrix4x4 Matrix4x4::Perspective(float fieldOfViewDegrees, float aspect, float nearPlane,
                                 float farPlane) {
    // The cotangent of half the angle: a 90 degree field gives 1, so at depth z the view reaches z
    // units above and below the centre.
    const float f = 1.0f / std::tan(fieldOfViewDegrees * Mathf::Deg2Rad * 0.5f);
    // Starts from all zeros rather than the identity, because r(3, 3) must stay 0 for w to be
    // exactly the view depth.
    Matrix4x4 r;
    r(0, 0) = f / aspect;
    r(1, 1) = f;
    // View space looks down +z, so clip w is +z (a right-handed projection would take -z).
    r(2, 2) = (farPlane + nearPlane) / (farPlane - nearPlane);
    // These two entries place the planes after the divide by w. With near 1 and far 3 they are 2
    // and -3, so depth 1 gives (2 - 3) / 1 = -1 and depth 3 gives (6 - 3) / 3 = 1.
    r(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    r(3, 2) = 1;
    return r;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float nearPlane,
                           float farPlane) {
    Matrix4x4 r = Identity();
    // Each axis is scaled to a length of 2 and then shifted to centre on 0. For left 0 and right
    // 10 the scale is 0.2 and the offset -1, so 0 maps to -1 and 10 to 1. The ranges must not be
    // empty, as their lengths are divisors.
    r(0, 0) = 2.0f / (right - left);
    r(1, 1) = 2.0f / (top - bottom);
    r(2, 2) = 2.0f / (farPlane - nearPlane);
    r(0, 3) = -(right + left) / (right - left);
    r(1, 3) = -(top + bottom) / (top - bottom);
    r(2, 3) = -(farPlane + nearPlane) / (farPlane - nearPlane);
    return r;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
    const Vector4 v = *this * Vector4(p, 1);
    // A point with w = 0 has no finite image, so it comes back as the zero vector instead of
    // infinities.
    const float inverseW = v.w != 0 ? 1.0f / v.w : 0.0f;
    return {v.x * inverseW, v.y * inverseW, v.z * inverseW};
}

// Skips computing w and the divide, so it matches MultiplyPoint only when the bottom row is 0, 0,
// 0, 1, as Translate, Rotate, Scale and TRS leave it.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
            a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
            a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// The result is not renormalised. Under uneven scale, surface normals need the inverse transpose
// instead of this.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
    const Matrix4x4& a = *this;
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::Transpose() const {
    Matrix4x4 r;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) r(column, row) = (*this)(row, column);
    }
    return r;
}

Matrix4x4 Matrix4x4::Inverse() const {
    // Cofactors by 2×2 sub-determinants of the top and bottom row pairs.
    const Matrix4x4& a = *this;
    // The s terms come from rows 0 and 1, the c terms from rows 2 and 3. Each s is paired in the
    // determinant with the c of the two columns it leaves out, so s0 (columns 0 and 1) meets c5
    // (columns 2 and 3).
    const float s0 = a(0, 0) * a(1, 1) - a(1, 0) * a(0, 1);
    const float s1 = a(0, 0) * a(1, 2) - a(1, 0) * a(0, 2);
    const float s2 = a(0, 0) * a(1, 3) - a(1, 0) * a(0, 3);
    const float s3 = a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2);
    const float s4 = a(0, 1) * a(1, 3) - a(1, 1) * a(0, 3);
    const float s5 = a(0, 2) * a(1, 3) - a(1, 2) * a(0, 3);
    const float c5 = a(2, 2) * a(3, 3) - a(3, 2) * a(2, 3);
    const float c4 = a(2, 1) * a(3, 3) - a(3, 1) * a(2, 3);
    const float c3 = a(2, 1) * a(3, 2) - a(3, 1) * a(2, 2);
    const float c2 = a(2, 0) * a(3, 3) - a(3, 0) * a(2, 3);
    const float c1 = a(2, 0) * a(3, 2) - a(3, 0) * a(2, 2);
    const float c0 = a(2, 0) * a(3, 1) - a(3, 0) * a(2, 1);
    const float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    // Tests for exactly zero, so a nearly singular matrix is still inverted, with large entries.
    // The second test catches a determinant that overflowed or became NaN.
    if (det == 0 || !std::isfinite(det)) return Matrix4x4{};
    const float k = 1.0f / det;
    Matrix4x4 r;
    // The entries are the transposed cofactors over the determinant. For a uniform scale of 2, s0
    // = 4 and c5 = 2 give det = 8, and this entry is 2 * 2 / 8 = 0.5.
    r(0, 0) = (a(1, 1) * c5 - a(1, 2) * c4 + a(1, 3) * c3) * k;
    r(0, 1) = (-a(0, 1) * c5 + a(0, 2) * c4 - a(0, 3) * c3) * k;
    r(0, 2) = (a(3, 1) * s5 - a(3, 2) * s4 + a(3, 3) * s3) * k;
    r(0, 3) = (-a(2, 1) * s5 + a(2, 2) * s4 - a(2, 3) * s3) * k;
    r(1, 0) = (-a(1, 0) * c5 + a(1, 2) * c2 - a(1, 3) * c1) * k;
    r(1, 1) = (a(0, 0) * c5 - a(0, 2) * c2 + a(0, 3) * c1) * k;
    r(1, 2) = (-a(3, 0) * s5 + a(3, 2) * s2 - a(3, 3) * s1) * k;
    r(1, 3) = (a(2, 0) * s5 - a(2, 2) * s2 + a(2, 3) * s1) * k;
    r(2, 0) = (a(1, 0) * c4 - a(1, 1) * c2 + a(1, 3) * c0) * k;
    r(2, 1) = (-a(0, 0) * c4 + a(0, 1) * c2 - a(0, 3) * c0) * k;
    r(2, 2) = (a(3, 0) * s4 - a(3, 1) * s2 + a(3, 3) * s0) * k;
    r(2, 3) = (-a(2, 0) * s4 + a(2, 1) * s2 - a(2, 3) * s0) * k;
    r(3, 0) = (-a(1, 0) * c3 + a(1, 1) * c1 - a(1, 2) * c0) * k;
    r(3, 1) = (a(0, 0) * c3 - a(0, 1) * c1 + a(0, 2) * c0) * k;
    r(3, 2) = (-a(3, 0) * s3 + a(3, 1) * s1 - a(3, 2) * s0) * k;
    r(3, 3) = (a(2, 0) * s3 - a(2, 1) * s1 + a(2, 2) * s0) * k;
    return r;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
    Matrix4x4 r;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            r(row, column) = a(row, 0) * b(0, column) + a(row, 1) * b(1, column) +
                             a(row, 2) * b(2, column) + a(row, 3) * b(3, column);
        }
    }
    return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
    return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3) * v.w,
            a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3) * v.w,
            a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3) * v.w,
            a(3, 0) * v.x + a(3, 1) * v.y + a(3, 2) * v.z + a(3, 3) * v.w};
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
    for (std::size_t i = 0; i < a.m.size(); ++i) {
        // The tolerance is absolute, not relative to size. Neighbouring floats near 1000 are
        // already about 6e-5 apart, so entries that large must match exactly.
        if (std::fabs(a.m[i] - b.m[i]) > 1e-5f) return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const Matrix4x4& matrix) {
    for (int row = 0; row < 4; ++row) {
        // Rows are parted by semicolons on a single line, and the leading space separates each
        // later row from the one before.
        os << (row == 0 ? "[" : " ");
        for (int column = 0; column < 4; ++column)
            os << matrix(row, column) << (column < 3 ? ", " : "");
        os << (row == 3 ? "]" : ";");
    }
    return os;
}

}  // namespace engine
