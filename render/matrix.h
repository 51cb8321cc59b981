// 4x4 single-precision matrices for placing quads. Column-major: element 4c + r is row r of
// column c, the order a GL matrix uniform takes untransposed; a translation sits in 12, 13, 14.
#pragma once

#include <array>
#include <cstddef>

struct Vector3 {
  float x = 0, y = 0, z = 0;
};

struct Vector4 {
  std::array<float, 4> v{};
  float& operator[](int i) { return v[static_cast<std::size_t>(i)]; }
  float operator[](int i) const { return v[static_cast<std::size_t>(i)]; }
};

struct Matrix4 {
  std::array<Vector4, 4> columns{};
  float& operator[](int i) { return columns[static_cast<std::size_t>(i / 4)][i % 4]; }
  float operator[](int i) const { return columns[static_cast<std::size_t>(i / 4)][i % 4]; }
  const float* data() const { return columns[0].v.data(); }
};
static_assert(sizeof(Matrix4) == 16 * sizeof(float), "a Matrix4 is uploaded as sixteen packed floats");

Matrix4 IdentityMatrix();
// a x b; both are read in full first, so the result may replace either.
Matrix4 MultiplyMatrix(const Matrix4& a, const Matrix4& b);
// a becomes a x b: a translation multiplied on the right moves in a's units.
Matrix4& MultiplyAssignMatrix(Matrix4& a, const Matrix4& b);
Matrix4 ScaleMatrix(const Vector3& s);
Matrix4 TranslationMatrix(const Vector3& t);
Matrix4 TransposeMatrix(const Matrix4& m);
Matrix4 CopyMatrix(const Matrix4& m);
Vector4& ZeroVector4(Vector4& v);
