/*
 * Builds, multiplies, transposes and copies the column-major matrices of render/matrix.h; the
 * functions return new matrices, except MultiplyAssignMatrix and ZeroVector4, which change their
 * argument and return it.
 */
#include "render/matrix.h"

Matrix4 IdentityMatrix() {
  Matrix4 m;
  // Indices 0, 5, 10 and 15 are the diagonal: element 4c + r with r equal to c.
  for (int i = 0; i < 4; ++i) m[5 * i] = 1.0f;
  return m;
}

Matrix4 MultiplyMatrix(const Matrix4& a, const Matrix4& b) {
  Matrix4 result;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      // Row r of a times column c of b: a's element in row r, column k sits at 4k + r; b's element
      // in row k, column c sits at 4c + k.
      for (int k = 0; k < 4; ++k) sum += a[4 * k + r] * b[4 * c + k];
      result[4 * c + r] = sum;
    }
  return result;
}

Matrix4& MultiplyAssignMatrix(Matrix4& a, const Matrix4& b) {
  const Matrix4 product = MultiplyMatrix(a, b);
  a = product;
  return a;
}

Matrix4 ScaleMatrix(const Vector3& s) {
  Matrix4 m = IdentityMatrix();
  m[0] = s.x;
  m[5] = s.y;
  m[10] = s.z;
  return m;
}

Matrix4 TranslationMatrix(const Vector3& t) {
  Matrix4 m = IdentityMatrix();
  m[12] = t.x;
  m[13] = t.y;
  m[14] = t.z;
  return m;
}

Matrix4 TransposeMatrix(const Matrix4& m) {
  Matrix4 result;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) result[4 * c + r] = m[4 * r + c];
  return result;
}

Matrix4 CopyMatrix(const Matrix4& m) {
  Matrix4 result;
  for (Vector4& column : result.columns) ZeroVector4(column);
  for (int i = 0; i < 16; ++i) result[i] = m[i];
  return result;
}

Vector4& ZeroVector4(Vector4& v) {
  v.v.fill(0.0f);
  return v;
}
