// The immediate primitives of the render adapter: how effect modules and the
// branch and leaf drawing hand polygons, lines and camera-facing particle
// quads to the engine.
//
// Each upload fills the next free engine primitive (slot) of the current
// render environment (g_pEnv) with vertices of the engine's format 0x29
// (x, y, z, colour, u, v; 24 bytes), transformed on the way, and queues it on
// the environment's scene manager. An environment has 1024 slots a frame
// (QvEnv::QV_ENV_PRIMITIVE_MAX); its draw callback starts them again. The
// texture and blend class are set on the slot about to be filled, before the
// upload; an engine primitive keeps them (and its alpha switch and sort
// group) into later frames until they are set again. The primitive type and
// the transparency are process-wide settings that every upload reads.
//
// Primitive types (QvPrimitiveSetType): 1 strips in 3D and 3 strips in 2D
// (both one engine triangle strip of count / n strips of n vertices, joined
// by two repeated vertices each), 5 a line list, 19 particle quads and any
// other value a triangle list.
//
// What is refused (0, nothing written, no slot taken): no current
// environment; a null vertex array or a count of 0 or less; for the strip
// types a strip length of 0 or less or a count that is not a multiple of it;
// a particle upload without a current camera; the engine's work buffer
// without room (then VudFenwirthSystem::_bOvPacketOverFlow is 1, 0 after an
// upload that had room). The upload that takes the last slot returns 0 and
// sets VudFenwirthSystem::_bQvPrimOverFlow: a textured one is still queued
// and drawn, a particle one is not. Once all slots are used every upload
// returns 0 and every setter does nothing until the next frame.
//
// The uploads also count what they queued for the performance overlay: the
// triangles (a strip of n vertices n - 2, a list a third of its vertices, a
// particle 2; lines none) and the triangle strips.
//
// Main thread only; the settings, counters and current environment are
// unsynchronised globals.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "layout/math/ZvMatrix.h"

class QvTexture;

// One textured vertex as modules collect it.
struct QvTextureVertex {
  float x, y, z;
  float u, v;
  ov::_sSerial::_sColor8 color;
};
static_assert(sizeof(QvTextureVertex) == 24);

// One particle quad: centre, colour, size, texture rectangle (u of the left
// and right edges, v of the top and bottom edges), rotation about the view
// axis (65536 to the turn) and the texture index (read by the particle draw,
// not by the upload).
struct QvParticleVertex {
  float x, y, z;
  ov::_sSerial::_sColor8 color;
  float width, height;
  float uLeft, vTop, uRight, vBottom;
  s32 rotation;
  s32 textureIndex;
};
static_assert(sizeof(QvParticleVertex) == 48);

// The values of QvPrimitiveSetType that mean more than a triangle list.
enum QvPrimitiveType : u32 {
  QV_PRIMITIVE_STRIP_3D = 1,
  QV_PRIMITIVE_STRIP_2D = 3,
  QV_PRIMITIVE_LIST = 4,
  QV_PRIMITIVE_LINE = 5,
  QV_PRIMITIVE_PARTICLE = 19,
};

// Texture filter modes; accepted and ignored.
enum KfTextureSampleMode : u32 {
  KF_TEXTURE_SAMPLE_POINT = 0,
  KF_TEXTURE_SAMPLE_LINEAR = 1,
};

// The bookkeeping record of one primitive slot of an environment: the
// vertices its upload wrote. Nothing reads it between resets.
struct QvPrimitive {
  u32 vertexCount = 0;

  // The type and transparency every upload reads (a list, transparent at
  // start). An engine primitive blends exactly when the switch is 1.
  static inline u32 uCurrentPrimitiveType = QV_PRIMITIVE_LIST;
  static inline u32 bCurrentTransparent = 1;
};

// What the uploads queued since the last take.
struct QvPrimitiveCounts {
  u32 polygons = 0;
  u32 strips = 0;
};
// The counts since the last call, which start again at 0.
QvPrimitiveCounts QvPrimitiveTakeCounts();

// Resets one slot record.
void QvPrimitiveClear(QvPrimitive* record);

// A batch's brackets; they do nothing. 1.
s32 QvPrimitiveBegin();
s32 QvPrimitiveEnd();
// Sets the type and transparency of the uploads that follow. 1.
s32 QvPrimitiveSetType(u32 type, u32 transparent);
// The next slot's engine primitive takes texture `index` of the texture
// resource's scene database; a null resource, one without a database or an
// index outside its textures leave it as it was. 1.
s32 QvPrimitiveSetTexture(QvTexture* texture, s32 index);
// The next slot's engine primitive takes the mode's blend class, and the
// current attribute's blend mode becomes `mode`. 1.
s32 QvPrimitiveSetBlendMode(u32 mode);
s32 QvPrimitiveSetTextureFilterMode(KfTextureSampleMode mode);

// Uploads `count` vertices (for the strip types count / n joined strips of n)
// through the top three rows of `matrix`, or of the current matrix when null,
// into the next slot. 1 when queued; 0 when refused or for the upload that
// took the last slot (see above).
s32 QvPrimitiveSetTextureVertex(const QvTextureVertex* vertices, s32 count, s32 n, const ZvMatrix* matrix);
// One strip through the current matrix, with the environment's texture (when
// set) and the current attribute's blend class; the type becomes 1 (3D) or 3
// (2D) and the transparency 1, and stay so. The flags are not used. 1.
s32 QvPolygon3DDrawStrip(const QvTextureVertex* vertices, s32 count, u32 flags);
s32 QvPolygon2DDrawStrip(const QvTextureVertex* vertices, s32 count, u32 flags);
// The same as the 2D strip with count / n joined strips of n vertices. 1.
s32 QvPolygon2DDrawList(const QvTextureVertex* vertices, s32 count, s32 n, u32 flags);
// Uploads `count` camera-facing quads (six vertices each, the last record's
// first) around their centres moved by the current matrix, with the current
// attribute's blend class. 1 when queued; 0 when refused or for the upload
// that took the last slot, which is then not queued.
s32 QvPrimitiveSetParticleVertex(const QvParticleVertex* records, s32 count);

// The environment's primitive store: vertices collected one at a time and
// submitted as one upload by the End call, whose result is 1 whatever the
// upload did. Textured vertices are moved by `matrix` (null: as given) when
// stored and by the current matrix when submitted; `corner` is the strip
// length handed to the upload.
s32 QvPrimitiveBeginTextureVertex(u32 corner);
s32 QvPrimitiveStoreTextureVertex(float x, float y, float z, float u, float v, ov::_sSerial::_sColor8 color,
                                  const ZvMatrix* matrix);
s32 QvPrimitiveEndTextureVertex();
s32 QvPrimitiveBeginParticleVertex();
s32 QvPrimitiveStoreParticleVertex(float x, float y, float z, float width, float height, float uLeft, float vTop,
                                   float uRight, float vBottom, ov::_sSerial::_sColor8 color, s32 rotation,
                                   s32 textureIndex);
s32 QvPrimitiveEndParticleVertex();
