/*
 * Nothing here holds state of its own: each function asks QvEnv for the top of the matrix stack
 * and passes that pointer to the matrix library. The composing calls change the top in place,
 * while the Calc calls and QvMatrixGetTranslate only read it. A caller that needs the old matrix
 * back brackets its changes with a push and a pop.
 */
#include "layout/render/QvMatrix.h"

#include <cstring>

#include "engine/math/Matrix.h"
#include "layout/render/QvEnv.h"

namespace {
// Looked up again for each call, so a push, pop or set made just before is taken into account.
ZvMatrix* current() { return QvEnv::GetCurrentMatrix(); }
}  // namespace

void QvMatrixPush() { QvEnv::PushMatrix(); }
void QvMatrixPop() { QvEnv::PopMatrix(); }
// A bytewise copy of the engine's identity: it relies on both matrix types having the same size
// and element order.
void QvMatrixUnit() { std::memcpy(current(), &ov::_sSerial::_sMatrix44::unit, sizeof(ZvMatrix)); }
ZvMatrix* QvMatrixGetCurrent() { return current(); }
void QvMatrixSet(const ZvMatrix* m) { QvEnv::SetCurrentMatrix(m); }
void QvMatrixCalcPoint(KfVector* out, const KfVector* in) { ZvMatrixCalcPoint(out, current(), in); }
void QvMatrixCalcVector(KfVector* out, const KfVector* in) { ZvMatrixCalcVector(out, current(), in); }
void QvMatrixCalcPoints(KfVector* out, s32 count, const KfVector* in) { ZvMatrixCalcPoints(out, current(), count, in); }
void QvMatrixCalcVectors(KfVector* out, s32 count, const KfVector* in) {
  ZvMatrixCalcVectors(out, current(), count, in);
}
// The newest factor acts on points first: after a translation by x = 10 and a scale by 2, x = 1
// becomes 2 and then 12.
void QvMatrixTranslate(const KfVector* v) { ZvMatrixTranslate(current(), v, nullptr); }
void QvMatrixTranslateX(float d) { ZvMatrixTranslateX(current(), d, nullptr); }
void QvMatrixTranslateY(float d) { ZvMatrixTranslateY(current(), d, nullptr); }
void QvMatrixTranslateZ(float d) { ZvMatrixTranslateZ(current(), d, nullptr); }
void QvMatrixTranslateXYZ(float x, float y, float z) { ZvMatrixTranslateXYZ(current(), x, y, z, nullptr); }
void QvMatrixRotate(const ZvRotation* r) { ZvMatrixRotate(current(), r, nullptr); }
void QvMatrixRotateX(s32 angle) { ZvMatrixRotateX(current(), angle, nullptr); }
void QvMatrixRotateY(s32 angle) { ZvMatrixRotateY(current(), angle, nullptr); }
void QvMatrixRotateZ(s32 angle) { ZvMatrixRotateZ(current(), angle, nullptr); }
void QvMatrixRotateXYZ(s32 x, s32 y, s32 z) { ZvMatrixRotateXYZ(current(), x, y, z, nullptr); }
void QvMatrixScale(const KfVector* v) { ZvMatrixScale(current(), v, nullptr); }
void QvMatrixScaleX(float s) { ZvMatrixScaleX(current(), s, nullptr); }
void QvMatrixScaleY(float s) { ZvMatrixScaleY(current(), s, nullptr); }
void QvMatrixScaleZ(float s) { ZvMatrixScaleZ(current(), s, nullptr); }
void QvMatrixScaleXYZ(float x, float y, float z) { ZvMatrixScaleXYZ(current(), x, y, z, nullptr); }
void QvMatrixMul(const ZvMatrix* m) { ZvMatrixMul(current(), m, nullptr); }
void QvMatrixGetTranslate(KfVector* v) { ZvMatrixGetTranslate(v, current()); }
