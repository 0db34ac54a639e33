// The layout runtime's matrix library: free functions over ZvMatrix,
// KfVector and ZvRotation.
//
// ZvMatrix: 16 floats row by row, element (r, c) at m[4r + c]; points are
// column vectors (M·p); the translation is m[3], m[7], m[11]. The same
// memory layout as the engine's _sMatrix44 (checked in ZvMatrix.cpp).
// KfVector: x, y, z, w; transforms read and write x, y, z and keep w; the
// getters filling a vector from a matrix write w = 0.
// ZvRotation: angles x, y, z with 65536 units to the turn (16384 = 90°),
// not wrapped; right-handed, so RotateZ(16384) turns X into Y.
//
// Modifying operations take the target first and an optional source last:
// a non-null source is first copied into the target (a source equal to the
// target acts as null). Every composition post-multiplies: the new transform
// acts on points before the one already in the matrix (M·X).
//
// No state, no allocation; any thread on matrices the caller does not share.
#pragma once

#include "base/platform/Types.h"

struct ZvMatrix {
  float m[16];
};

struct KfVector {
  float x, y, z, w;
};

struct ZvRotation {
  s32 x, y, z;
};

// A rotation quaternion: axis × sin(φ) in x, y, z and cos(φ) in w, for a
// turn of 2φ.
struct ZvQuaternion {
  float x, y, z, w;
};

// The angle in radians of a runtime angle (65536 units to the turn).
float ZvAngleToRadian(s32 angle);

void ZvMatrixInit(ZvMatrix* m);
void ZvMatrixSet(ZvMatrix* m, const float f[16]);
// Copies all 16 elements; nothing when dst and src are the same object.
void ZvMatrixCopy(ZvMatrix* dst, const ZvMatrix* src);

void ZvMatrixTranslate(ZvMatrix* m, const KfVector* v, const ZvMatrix* src = nullptr);
void ZvMatrixTranslateXYZ(ZvMatrix* m, float x, float y, float z, const ZvMatrix* src = nullptr);
void ZvMatrixTranslateX(ZvMatrix* m, float d, const ZvMatrix* src = nullptr);
void ZvMatrixTranslateY(ZvMatrix* m, float d, const ZvMatrix* src = nullptr);
void ZvMatrixTranslateZ(ZvMatrix* m, float d, const ZvMatrix* src = nullptr);
void ZvMatrixScale(ZvMatrix* m, const KfVector* v, const ZvMatrix* src = nullptr);
void ZvMatrixScaleXYZ(ZvMatrix* m, float x, float y, float z, const ZvMatrix* src = nullptr);
void ZvMatrixScaleX(ZvMatrix* m, float k, const ZvMatrix* src = nullptr);
void ZvMatrixScaleY(ZvMatrix* m, float k, const ZvMatrix* src = nullptr);
void ZvMatrixScaleZ(ZvMatrix* m, float k, const ZvMatrix* src = nullptr);
void ZvMatrixRotateX(ZvMatrix* m, s32 angle, const ZvMatrix* src = nullptr);
void ZvMatrixRotateY(ZvMatrix* m, s32 angle, const ZvMatrix* src = nullptr);
void ZvMatrixRotateZ(ZvMatrix* m, s32 angle, const ZvMatrix* src = nullptr);
// m·Rz(z)·Ry(y)·Rx(x): a point turns about X first.
void ZvMatrixRotate(ZvMatrix* m, const ZvRotation* r, const ZvMatrix* src = nullptr);
void ZvMatrixRotateXYZ(ZvMatrix* m, s32 x, s32 y, s32 z, const ZvMatrix* src = nullptr);
// m·Rx(x)·Ry(y)·Rz(z) (not the order the name spells).
void ZvMatrixRotateZXY(ZvMatrix* m, s32 x, s32 y, s32 z, const ZvMatrix* src = nullptr);

// c given: a = b·c; c null: a = a·b. a may be b or c.
void ZvMatrixMul(ZvMatrix* a, const ZvMatrix* b, const ZvMatrix* c);
// dst = the affine inverse of src (null: of dst). A 3×3 determinant not
// above FLT_EPSILON (negative ones, so mirrors, and NaN included) gives the
// identity block; the translation is -(R'·t) either way; bottom row
// (0, 0, 0, 1).
void ZvMatrixInvert(ZvMatrix* dst, const ZvMatrix* src = nullptr);
void ZvMatrixTranspose(ZvMatrix* dst, const ZvMatrix* src = nullptr);

void ZvMatrixGetTranslate(KfVector* v, const ZvMatrix* m);
void ZvMatrixSetTranslate(ZvMatrix* m, const KfVector* v);
void ZvMatrixSetTranslate(ZvMatrix* m, const ZvMatrix* m2);
// The 3×3 block becomes identity, the bottom row (0, 0, 0, 1).
void ZvMatrixUnitRotate(ZvMatrix* m, const ZvMatrix* src = nullptr);
void ZvMatrixUnitTranslate(ZvMatrix* m, const ZvMatrix* src = nullptr);
// The top three rows of src into dst; dst's bottom row stays.
void ZvMatrixGetRotate(ZvMatrix* dst, const ZvMatrix* src);
// Index 0 to 2; any other index does nothing.
void ZvMatrixGetRotateColumn(KfVector* v, const ZvMatrix* m, u32 i);
void ZvMatrixSetRotateColumn(ZvMatrix* m, u32 i, const KfVector* v);
void ZvMatrixGetRotateRow(KfVector* v, const ZvMatrix* m, u32 i);
void ZvMatrixSetRotateRow(ZvMatrix* m, u32 i, const KfVector* v);

// out.xyz = M·in (in null: out in place); w kept.
void ZvMatrixCalcPoint(KfVector* out, const ZvMatrix* m, const KfVector* in);
// Without the translation.
void ZvMatrixCalcVector(KfVector* out, const ZvMatrix* m, const KfVector* in);
// count consecutive vectors; count <= 0 does nothing.
void ZvMatrixCalcPoints(KfVector* out, const ZvMatrix* m, s32 count, const KfVector* in);
void ZvMatrixCalcVectors(KfVector* out, const ZvMatrix* m, s32 count, const KfVector* in);
