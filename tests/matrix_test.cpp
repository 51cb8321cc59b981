/*
 * Checks the 4×4 float matrix helpers: the identity on both sides of a product, the column-major
 * layout with translation in elements 12 to 14, transpose, scale and copy, and how the order of
 * factors changes where a point lands. Points go through Apply, a local column-major matrix–vector
 * product, so the expected coordinates are worked out apart from the matrix code.
 */
#include <gtest/gtest.h>

#include "render/matrix.h"

namespace {

Matrix4 Sample() {
  Matrix4 m;
  // Element i is i·i mod 17 − 3.5: element 1 is −2.5 and element 4 is 12.5, so the sample is not
  // its own transpose and a swapped row and column index changes a result.
  for (int i = 0; i < 16; ++i) m[i] = static_cast<float>(i * i % 17) - 3.5f;
  return m;
}

Vector4 Apply(const Matrix4& m, Vector4 p) {
  Vector4 out;
  for (int r = 0; r < 4; ++r)
    for (int k = 0; k < 4; ++k) out[r] += m[4 * k + r] * p[k];
  return out;
}

void ExpectMatrixEq(const Matrix4& a, const Matrix4& b) {
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(a[i], b[i]) << "element " << i;
}

// z is expected to stay 0 and w to stay 1, because every scale used below has z = 1 and every
// translation and point has z = 0.
void ExpectPoint(const Vector4& p, float x, float y) {
  EXPECT_FLOAT_EQ(p[0], x);
  EXPECT_FLOAT_EQ(p[1], y);
  EXPECT_FLOAT_EQ(p[2], 0);
  EXPECT_FLOAT_EQ(p[3], 1);
}

TEST(Matrix, IdentityIsNeutralOnBothSides) {
  ExpectMatrixEq(MultiplyMatrix(IdentityMatrix(), Sample()), Sample());
  ExpectMatrixEq(MultiplyMatrix(Sample(), IdentityMatrix()), Sample());
}

TEST(Matrix, ElementLayoutIsColumnMajor) {
  // Translation fills the fourth column, elements 12, 13 and 14; after the transpose it sits in
  // the fourth row, elements 3, 7 and 11.
  const Matrix4 t = TranslationMatrix({2, 3, 4});
  EXPECT_FLOAT_EQ(t[12], 2);
  EXPECT_FLOAT_EQ(t[13], 3);
  EXPECT_FLOAT_EQ(t[14], 4);
  EXPECT_FLOAT_EQ(t[15], 1);
  const Matrix4 tt = TransposeMatrix(t);
  EXPECT_FLOAT_EQ(tt[3], 2);
  EXPECT_FLOAT_EQ(tt[7], 3);
  EXPECT_FLOAT_EQ(tt[11], 4);
  ExpectMatrixEq(TransposeMatrix(TransposeMatrix(Sample())), Sample());
  // Element 10 is the z diagonal, so a zero z scale must come through as 0.
  EXPECT_FLOAT_EQ(ScaleMatrix({2, 3, 0})[10], 0);
  ExpectMatrixEq(CopyMatrix(Sample()), Sample());
}

TEST(Matrix, TranslationsAdd) {
  ExpectMatrixEq(MultiplyMatrix(TranslationMatrix({1, 2, 3}), TranslationMatrix({-4, 0.5f, 2})),
                 TranslationMatrix({-3, 2.5f, 5}));
}

TEST(Matrix, OrderOfFactorsDecidesWhetherTheTranslationIsScaled) {
  const Vector3 t{3, -2, 0}, s{2, 4, 1};
  const Vector4 p{{0.5f, 0.25f, 0, 1}};
  // T·S scales first: x = 2·0.5 + 3 = 4, y = 4·0.25 − 2 = −1. S·T translates first and then scales
  // the offset as well: x = 2·3.5 = 7, y = 4·(−1.75) = −7.
  ExpectPoint(Apply(MultiplyMatrix(TranslationMatrix(t), ScaleMatrix(s)), p), 2 * 0.5f + 3, 4 * 0.25f - 2);
  ExpectPoint(Apply(MultiplyMatrix(ScaleMatrix(s), TranslationMatrix(t)), p), 2 * (0.5f + 3), 4 * (0.25f - 2));
}

TEST(Matrix, AFurtherTranslationOnTheRightMovesInScaledUnits) {
  const Vector3 t{10, 20, 0}, s{2, 3, 1}, d{1.5f, -1, 0};
  Matrix4 m = MultiplyMatrix(TranslationMatrix(t), ScaleMatrix(s));
  // Multiplying a translation on the right applies it before the scale already in m, so d is
  // scaled: the origin lands at 10 + 2·1.5 = 13 and 20 + 3·(−1) = 17.
  Matrix4& same = MultiplyAssignMatrix(m, TranslationMatrix(d));
  EXPECT_EQ(&same, &m);
  ExpectPoint(Apply(m, Vector4{{0, 0, 0, 1}}), 10 + 2 * 1.5f, 20 - 3);
}

TEST(Matrix, MultiplyingIntoAnOperandMatchesASeparateResult) {
  const Matrix4 a = Sample(), b = TransposeMatrix(Sample());
  const Matrix4 expected = MultiplyMatrix(a, b);
  Matrix4 left = a;
  // left and right each hold one operand of the product they are assigned from; expected was built
  // in a fresh matrix, so an element overwritten before it is read would make them differ.
  left = MultiplyMatrix(left, b);
  Matrix4 right = b;
  right = MultiplyMatrix(a, right);
  Matrix4 assigned = a;
  MultiplyAssignMatrix(assigned, b);
  ExpectMatrixEq(left, expected);
  ExpectMatrixEq(right, expected);
  ExpectMatrixEq(assigned, expected);
}

TEST(Matrix, ZeroVector4ClearsEveryValue) {
  Vector4 v{{1, 2, 3, 4}};
  // ZeroVector4 must hand back the vector it was given, not a copy.
  EXPECT_EQ(&ZeroVector4(v), &v);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], 0.0f);
}

}  // namespace
