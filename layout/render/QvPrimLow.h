// The immediate primitives of the render adapter: the vertex records that
// effect modules hand over and the uploads that fill the current render
// environment's engine primitives.
//
// Stand-in: what it leaves out. The records, the slot record and its reset
// are here; the uploads are declared with their final signatures but upload
// nothing yet and answer 0 (no slot taken), so the primitive store of QvEnv
// can already submit through them. The immediate primitives replace these
// bodies in place.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "layout/math/ZvMatrix.h"

// One textured vertex as modules collect it.
struct QvTextureVertex {
  float x, y, z;
  float u, v;
  ov::_sSerial::_sColor8 color;
};
static_assert(sizeof(QvTextureVertex) == 24);

// One particle quad: centre, colour, size, texture rectangle, rotation about
// the view axis (65536 to the turn) and the texture index.
struct QvParticleVertex {
  float x, y, z;
  ov::_sSerial::_sColor8 color;
  float width, height;
  float uLeft, vTop, uRight, vBottom;
  s32 rotation;
  s32 textureIndex;
};
static_assert(sizeof(QvParticleVertex) == 48);

// The bookkeeping record of one primitive slot of an environment; nothing
// reads it between resets.
struct QvPrimitive {
  u32 vertexCount = 0;
};

// Resets one slot record.
void QvPrimitiveClear(QvPrimitive* record);

// Uploads `count` vertices (as count / corner joined strips of `corner` for
// the strip types) through `matrix`, or the current matrix when null, into
// the next slot. 1 when queued.
s32 QvPrimitiveSetTextureVertex(const QvTextureVertex* vertices, s32 count, s32 corner, const ZvMatrix* matrix);
// Uploads `count` particle quads into the next slot. 1 when queued.
s32 QvPrimitiveSetParticleVertex(const QvParticleVertex* records, s32 count);
