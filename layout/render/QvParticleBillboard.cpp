/*
 * Draws one block of billboard particles by copying its live records into the buffer shared
 * through QvEnv and uploading them as a single particle primitive. The block also receives the
 * environment's texture and blend mode, even when nothing is live.
 */
#include <cstring>

#include "layout/render/KfParticleBillboard.h"
#include "layout/render/QvEnv.h"

namespace {

u64 g_dropped = 0;

}  // namespace

void QvParticleBillboardDraw(KfParticleBillboard* block) {
  QvEnv* env = g_pEnv;
  if (block == nullptr || env == nullptr) return;
  QvAttribute* attribute = env->GetAttribute();
  block->pTexture = env->_pTexture;
  block->blendMode = attribute->blendMode;
  if (block->liveCount <= 0 || QvEnv::_pParticleVertexBuffer == nullptr) return;
  // The shared buffer takes what it holds; the rest is counted, not drawn.
  u32 capacity = QvEnv::_particleVtxBufSize;
  if (capacity > QvEnv::_particleVertexBufferCount) capacity = QvEnv::_particleVertexBufferCount;
  u32 live = static_cast<u32>(block->liveCount);
  if (live > capacity) {
    // With 500 live and room for 300, 200 are added to the count and the first 300 are drawn.
    g_dropped += live - capacity;
    live = capacity;
  }
  if (live == 0) return;
  for (u32 i = 0; i < live; ++i) {
    // The copy stops before textureIndex, which the upload does not read.
    std::memcpy(&QvEnv::_pParticleVertexBuffer[i], &block->pDraw[i], offsetof(QvParticleVertex, textureIndex));
  }
  const u8 before = attribute->blendMode;
  env->_stackAttribute();
  attribute->blendMode = static_cast<u8>(block->blendMode);
  QvPrimitiveBegin();
  QvPrimitiveSetType(QV_PRIMITIVE_PARTICLE, 1);
  // The first record's texture index serves the whole batch.
  QvPrimitiveSetTexture(block->pTexture, block->pDraw[0].textureIndex);
  QvPrimitiveSetParticleVertex(QvEnv::_pParticleVertexBuffer, static_cast<s32>(live));
  QvPrimitiveEnd();
  env->_stackAttribute();
  attribute->blendMode = before;
}

u64 QvParticleBillboardTakeDropped() {
  const u64 n = g_dropped;
  g_dropped = 0;
  return n;
}
