#include "layout/render/QvPrimLow.h"

void QvPrimitiveClear(QvPrimitive* record) {
  if (record != nullptr) *record = QvPrimitive{};
}

s32 QvPrimitiveSetTextureVertex(const QvTextureVertex*, s32, s32, const ZvMatrix*) { return 0; }

s32 QvPrimitiveSetParticleVertex(const QvParticleVertex*, s32) { return 0; }
