// The current-matrix functions of the render adapter: each applies its
// matrix library call (layout/math/ZvMatrix.h) to the top of the engine's
// matrix stack, with no source matrix, so every composition post-multiplies
// the current matrix. They need no render environment. Angles have 65536
// units to the turn. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/math/ZvMatrix.h"

void QvMatrixPush();
void QvMatrixPop();
// The current matrix becomes the identity.
void QvMatrixUnit();
ZvMatrix* QvMatrixGetCurrent();
void QvMatrixSet(const ZvMatrix* m);
void QvMatrixCalcPoint(KfVector* out, const KfVector* in);
void QvMatrixCalcVector(KfVector* out, const KfVector* in);
void QvMatrixCalcPoints(KfVector* out, s32 count, const KfVector* in);
void QvMatrixCalcVectors(KfVector* out, s32 count, const KfVector* in);
void QvMatrixTranslate(const KfVector* v);
void QvMatrixTranslateX(float d);
void QvMatrixTranslateY(float d);
void QvMatrixTranslateZ(float d);
void QvMatrixTranslateXYZ(float x, float y, float z);
void QvMatrixRotate(const ZvRotation* r);
void QvMatrixRotateX(s32 angle);
void QvMatrixRotateY(s32 angle);
void QvMatrixRotateZ(s32 angle);
void QvMatrixRotateXYZ(s32 x, s32 y, s32 z);
void QvMatrixScale(const KfVector* v);
void QvMatrixScaleX(float s);
void QvMatrixScaleY(float s);
void QvMatrixScaleZ(float s);
void QvMatrixScaleXYZ(float x, float y, float z);
// current = current · m
void QvMatrixMul(const ZvMatrix* m);
void QvMatrixGetTranslate(KfVector* v);
