/*
 * Builds small vertex arrays for lines, quads, circles and boxes and hands them to the engine's
 * immediate primitives, dropping draws once the chosen layer is over its packet budget. A shape
 * taking a layer id computes its points, calls acpDrawPrimitiveBegin, issues one or more strips
 * and ends with acpDrawPrimitiveEnd. The core shapes skip that bracket and rely on the caller
 * having set the state. Budget and camera lookups go by g_iSceneManagerID, whereas colour, matrix
 * and texture pass through the static members of _sPrimitive, so both must be set before a draw.
 */
#include "game/shell/util/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/math/Vertex.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/presentation/RenderLayers.h"

using ov::_sPrimitive;
using ov::_sScene;
using ov::_sSceneManager;
using ov::_sSerial::_sColor8;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using ov::_sSerial::_sVertexP;
using ov::_sSerial::_sVertexPT;

int g_iSceneManagerID = 8;
u32 acpDrawPacketThreshold = 512;

namespace {

// Circle callers size their stack buffers as this plus one, the extra point being the one that
// closes the ring.
constexpr int kMaxSegments = 128;
constexpr int kWarmUpLayer = 8;
constexpr u32 kSpace2D = 1;  // the engine's screen-space transform kind
constexpr u32 kSpace3D = 0;  // through the layer's camera
constexpr u32 kPosition = 0x1;
constexpr u32 kPositionUV = 0x21;

// The layer is looked up by g_iSceneManagerID, not by the engine's current scene manager.
// acpDrawPrimitiveBegin sets both from one id, which keeps the layer being measured and the layer
// being drawn to the same.
bool overBudget() {
  if (_sScene::bPacketOverflowIgnore) return false;
  const _sSceneManager* m = acpDrawGetSceneManager(g_iSceneManagerID);
  return m != nullptr && m->getPacketNumber() > acpDrawPacketThreshold;
}

// One draw of the current state under the budget; false when dropped.
bool queue(const void* v, u32 n, u32 space, _sScene::PRIMITIVE_TYPE type, u32 format) {
  if (overBudget()) return false;
  _sPrimitive::drawPrimitive(v, n, space, type, format);
  return true;
}

_sVertexP vertex(f32 x, f32 y, f32 z) { return {{x, y, z}}; }
_sVertexP vertex(const _sVector3d& p) { return vertex(p.x, p.y, p.z); }

// The segment count a circle may have.
int segments(int n) { return std::clamp(n, 1, kMaxSegments); }

// n + 1 points of a circle of radius r: point i at the angle i x 2 pi / n
// (accumulated in float, sine and cosine in double), placed by `at`; the
// last closes the ring at angle 0.
template <class Place>
int circle(_sVertexP (&points)[kMaxSegments + 1], f32 r, int n, Place at) {
  // Clamping comes before the division and the loop: a count of 0 or less would otherwise divide
  // by zero or go negative, and one above 128 would run past the buffer.
  n = segments(n);
  const f32 step = 6.2831855f / static_cast<f32>(n);
  f32 angle = 0.0f;
  for (int i = 0; i < n; ++i, angle += step) {
    // The sine is passed first, so the ring starts at (0, r). With n = 4 the points are about (0,
    // r), (r, 0), (0, -r), (-r, 0) and (0, r) again, and 5 is returned.
    at(&points[i], r * static_cast<f32>(std::sin(static_cast<double>(angle))),
       r * static_cast<f32>(std::cos(static_cast<double>(angle))));
  }
  // Written directly rather than from the accumulated angle, whose rounding error would leave a
  // small gap between the last point and the first.
  at(&points[n], 0.0f, r);
  return n + 1;
}

}  // namespace

_sSceneManager* acpDrawGetSceneManager(int id) {
  if (g_pSceneManager == nullptr || id < 0 || id >= VRBSceneManager::kLayers) return nullptr;
  return g_pSceneManager->m_pSceneManager[id];
}

// Only the id moves here; the engine's current scene manager, colour and matrix stay as they were
// until acpDrawPrimitiveBegin is called.
bool acpDrawPrimitiveSetSceneManagerID(int id) {
  const bool changed = g_iSceneManagerID != id;
  g_iSceneManagerID = id;
  return changed;
}

// The current texture is not touched here; the textured strip sets it itself, after this call.
void acpDrawPrimitiveBegin(const _sColor8& colour, const _sMatrix34& m, int id) {
  g_iSceneManagerID = id;
  _sPrimitive::pSceneManagerCurrent = acpDrawGetSceneManager(id);
  _sPrimitive::uColorCurrent = colour.argb();
  _sPrimitive::matrixCurrent = m;
}

void acpDrawPrimitiveEnd() { _sPrimitive::resetCurrentState(); }

void acpDrawPolyStrip2D(const _sVertexP* v, u32 n) { queue(v, n, kSpace2D, _sScene::PRIM_TRIANGLE_STRIP, kPosition); }

void acpDrawPolyStrip2D(const _sVertexPT* v, u32 n, ov::_sSerial::_sTexture* texture) {
  // The test is made here rather than through queue because the texture has to be set between a
  // passed test and the draw.
  if (overBudget()) return;
  _sPrimitive::pTextureCurrent = texture;
  _sPrimitive::drawPrimitive(v, n, kSpace2D, _sScene::PRIM_TRIANGLE_STRIP, kPositionUV);
}

void acpDrawPolyStrip3D(const _sVertexP* v, u32 n) { queue(v, n, kSpace3D, _sScene::PRIM_TRIANGLE_STRIP, kPosition); }

void acpDrawPolyList3D(const _sVertexP* v, u32 n) { queue(v, n, kSpace3D, _sScene::PRIM_TRIANGLES, kPosition); }

void acpDrawLineStrip2D(const _sVertexP* v, u32 n) { queue(v, n, kSpace2D, _sScene::PRIM_LINE_STRIP, kPosition); }

void acpDrawLineStrip3D(const _sVertexP* v, u32 n) { queue(v, n, kSpace3D, _sScene::PRIM_LINE_STRIP, kPosition); }

void acpDrawLineList3D(const _sVertexP* v, u32 n) { queue(v, n, kSpace3D, _sScene::PRIM_LINES, kPosition); }

void putLine2Dcore(const _sVector3d& a, const _sVector3d& b) {
  const _sVertexP v[2] = {vertex(a), vertex(b)};
  acpDrawLineStrip2D(v, 2);
}

void putLine3Dcore(const _sVector3d& a, const _sVector3d& b) {
  const _sVertexP v[2] = {vertex(a), vertex(b)};
  acpDrawLineStrip3D(v, 2);
}

void putLine2D(const _sVector3d& a, const _sVector3d& b, const _sColor8& colour, const _sMatrix34& m, int id) {
  acpDrawPrimitiveBegin(colour, m, id);
  putLine2Dcore(a, b);
  acpDrawPrimitiveEnd();
}

void putLine3D(const _sVector3d& a, const _sVector3d& b, const _sColor8& colour, const _sMatrix34& m, int id) {
  acpDrawPrimitiveBegin(colour, m, id);
  putLine3Dcore(a, b);
  acpDrawPrimitiveEnd();
}

// The rectangle is built round the origin along local x, then the matrix turns and moves it into
// place. For a = (0, 0), b = (0, 10) and w = 2, the angle is pi/2 and the middle (0, 5), so local
// corner (-5, -1) lands on (1, 0). Equal end points give an angle of 0 and a rectangle of no
// length, with no division involved.
void putLine2DWcore(const _sVector3d& a, const _sVector3d& b, f32 w) {
  const f32 dx = b.x - a.x, dy = b.y - a.y;
  const f32 length = std::sqrt(dx * dx + dy * dy);
  const _sVector3d mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
  const f32 angle = std::atan2(dy, dx);
  const f32 c = std::cos(angle), s = std::sin(angle);
  // The z translation stays 0 because the vertices already carry mid.z; putting it here too would
  // add the depth twice.
  _sPrimitive::matrixCurrent = {{{c, -s, 0, mid.x}, {s, c, 0, mid.y}, {0, 0, 1, 0}}};
  const f32 hl = length * 0.5f, hw = w * 0.5f;
  // Corners alternate across the width, so the strip's two triangles share a diagonal and fill the
  // rectangle.
  const _sVertexP v[4] = {vertex(-hl, -hw, mid.z), vertex(-hl, hw, mid.z), vertex(hl, -hw, mid.z),
                          vertex(hl, hw, mid.z)};
  acpDrawPolyStrip2D(v, 4);
}

void putLine2DW(const _sVector3d& a, const _sVector3d& b, f32 w, const _sColor8& colour, int id) {
  // The identity is only a starting value, since putLine2DWcore replaces the current matrix before
  // it draws.
  acpDrawPrimitiveBegin(colour, _sMatrix34::unit, id);
  putLine2DWcore(a, b, w);
  acpDrawPrimitiveEnd();
}

// The offset to each side is the cross product of the segment and column 2 of the view matrix,
// scaled to length w. For d = (10, 0, 0), v = (0, 0, 1) and w = 2, n is (0, -10, 0), k is 0.2 and
// o is (0, -2, 0), so the quad is 4 wide. The current matrix plays no part in this calculation,
// though it is still in force for the draw.
void putLine3DWcore(const _sVector3d& a, const _sVector3d& b, f32 w) {
  const _sSceneManager* m = acpDrawGetSceneManager(g_iSceneManagerID);
  const ov::_sCamera* camera = m != nullptr ? m->getAttachedCamera() : nullptr;
  if (camera == nullptr) return;
  const _sMatrix34& view = camera->mtxView;
  const _sVector3d v{view.m[0][2], view.m[1][2], view.m[2][2]};
  const _sVector3d d{b.x - a.x, b.y - a.y, b.z - a.z};
  const _sVector3d n{d.y * v.z - d.z * v.y, d.z * v.x - d.x * v.z, d.x * v.y - d.y * v.x};
  // The check that follows is written as a negated comparison so that a NaN length is rejected
  // along with zero; the finite test catches an overflow to infinity.
  const f32 length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // No width direction: normalising would give NaN vertices.
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  const f32 k = w / length;
  const _sVector3d o{n.x * k, n.y * k, n.z * k};
  const _sVertexP q[4] = {vertex(a.x - o.x, a.y - o.y, a.z - o.z), vertex(b.x - o.x, b.y - o.y, b.z - o.z),
                          vertex(a.x + o.x, a.y + o.y, a.z + o.z), vertex(b.x + o.x, b.y + o.y, b.z + o.z)};
  acpDrawPolyStrip3D(q, 4);
}

void putCircle2D(const _sVector3d& c, f32 r, int n, const _sColor8& colour, int id) {
  _sVertexP points[kMaxSegments + 1];
  // The centre is added to the points themselves, so the matrix can stay the identity; c.z is
  // ignored and the depth is 0.
  const int count = circle(points, r, n, [&](_sVertexP* p, f32 s, f32 k) { *p = vertex(c.x + s, c.y + k, 0.0f); });
  acpDrawPrimitiveBegin(colour, _sMatrix34::unit, id);
  acpDrawLineStrip2D(points, static_cast<u32>(count));
  acpDrawPrimitiveEnd();
}

void putCircle3D(const _sMatrix34& m, f32 r, int n, const _sColor8& colour, int id) {
  _sVertexP points[kMaxSegments + 1];
  // Points lie round the local origin, and m alone gives the circle its position, orientation and
  // scale.
  const int count = circle(points, r, n, [](_sVertexP* p, f32 s, f32 k) { *p = vertex(s, k, 0.0f); });
  acpDrawPrimitiveBegin(colour, m, id);
  acpDrawLineStrip3D(points, static_cast<u32>(count));
  acpDrawPrimitiveEnd();
}

void putCircleY3D(const _sMatrix34& m, f32 r, int n, const _sColor8& colour, int id) {
  _sVertexP points[kMaxSegments + 1];
  const int count = circle(points, r, n, [](_sVertexP* p, f32 s, f32 k) { *p = vertex(s, 0.0f, k); });
  acpDrawPrimitiveBegin(colour, m, id);
  acpDrawLineStrip3D(points, static_cast<u32>(count));
  acpDrawPrimitiveEnd();
}

void putCircle2DW(const _sVector3d& c, f32 r, f32 w, int n, const _sColor8& colour, int id) {
  // Given to every point, so each segment's middle z, and with it the depth of its rectangle, is
  // also 0.9; c.z is not used.
  constexpr f32 kDepth = 0.9f;
  _sVertexP points[kMaxSegments + 1];
  const int count = circle(points, r, n, [&](_sVertexP* p, f32 s, f32 k) { *p = vertex(c.x + s, c.y + k, kDepth); });
  acpDrawPrimitiveBegin(colour, _sMatrix34::unit, id);
  // Neighbouring points make one rectangle each: n = 32 gives 33 points and 32 draws. Each pass
  // overwrites the matrix, while colour and scene manager last from the single begin. The budget
  // is tested per segment, so a ring can end up partly drawn.
  for (int i = 0; i + 1 < count; ++i) {
    const _sVertexP& p = points[i];
    const _sVertexP& q = points[i + 1];
    putLine2DWcore({p.position.x, p.position.y, p.position.z}, {q.position.x, q.position.y, q.position.z}, w);
  }
  acpDrawPrimitiveEnd();
}

void putPlane2D(const _sVector3d& a, const _sVector3d& b, const _sColor8& colour, int id) {
  // Both corners at a.x come first, then both at b.x, the zigzag order a strip needs; b.z is
  // ignored.
  const _sVertexP v[4] = {vertex(a.x, a.y, a.z), vertex(a.x, b.y, a.z), vertex(b.x, a.y, a.z), vertex(b.x, b.y, a.z)};
  acpDrawPrimitiveBegin(colour, _sMatrix34::unit, id);
  acpDrawPolyStrip2D(v, 4);
  acpDrawPrimitiveEnd();
}

void putPlane2D(const _sVector3d& a, const _sVector3d& b, ov::_sSerial::_sTexture* texture, int id) {
  const _sVertexPT v[4] = {
      {{a.x, a.y, a.z}, {0, 0}}, {{a.x, b.y, a.z}, {0, 1}}, {{b.x, a.y, a.z}, {1, 0}}, {{b.x, b.y, a.z}, {1, 1}}};
  acpDrawPrimitiveBegin(_sColor8::white, _sMatrix34::unit, id);
  acpDrawPolyStrip2D(v, 4, texture);
  acpDrawPrimitiveEnd();
}

void putPlane3D(const _sVector3d& a, const _sVector3d& b, const _sVector3d& c, const _sVector3d& d,
                const _sColor8& colour, int id) {
  // The strip forms triangles a, b, c and b, c, d, so b and c must be opposite corners. Points
  // given in order round the outline would not fill the quad.
  const _sVertexP v[4] = {vertex(a), vertex(b), vertex(c), vertex(d)};
  acpDrawPrimitiveBegin(colour, _sMatrix34::unit, id);
  acpDrawPolyStrip3D(v, 4);
  acpDrawPrimitiveEnd();
}

void putCube(const _sVector3d& a, const _sVector3d& b, const _sColor8& colour, const _sMatrix34& m, int id) {
  // Points 0 to 4 close the face at y = a.y and points 5 to 9 the one at y = b.y. The step from 4
  // to 5 draws the joining edge at (a.x, a.z), which leaves three for the array below: 4 + 1 + 4 +
  // 3 = 12.
  const _sVertexP ring[10] = {vertex(a.x, a.y, a.z), vertex(a.x, a.y, b.z), vertex(b.x, a.y, b.z),
                              vertex(b.x, a.y, a.z), vertex(a.x, a.y, a.z), vertex(a.x, b.y, a.z),
                              vertex(a.x, b.y, b.z), vertex(b.x, b.y, b.z), vertex(b.x, b.y, a.z),
                              vertex(a.x, b.y, a.z)};
  const _sVertexP edges[3][2] = {{vertex(a.x, a.y, b.z), vertex(a.x, b.y, b.z)},
                                 {vertex(b.x, a.y, b.z), vertex(b.x, b.y, b.z)},
                                 {vertex(b.x, a.y, a.z), vertex(b.x, b.y, a.z)}};
  acpDrawPrimitiveBegin(colour, m, id);
  acpDrawLineStrip3D(ring, 10);
  for (const auto& edge : edges) acpDrawLineStrip3D(edge, 2);
  acpDrawPrimitiveEnd();
}

void putAxis(const _sVector3d& o, const _sVector3d& x, const _sVector3d& y, const _sVector3d& z, int id) {
  const _sVector3d* axes[3] = {&x, &y, &z};
  const _sColor8 colours[3] = {_sColor8::red, _sColor8::green, _sColor8::blue};
  acpDrawPrimitiveBegin(colours[0], _sMatrix34::unit, id);
  for (int i = 0; i < 3; ++i) {
    // Changing only the colour lets all three lines share one begin and end; it must be set before
    // the draw that uses it.
    _sPrimitive::uColorCurrent = colours[i].argb();
    const _sVector3d& e = *axes[i];
    // The axes are directions from o, not end points: o = (1, 0, 0) with x = (1, 0, 0) ends at
    // (11, 0, 0). They are not normalised, so a longer axis draws a longer line.
    const _sVertexP v[2] = {vertex(o), vertex(o.x + 10.0f * e.x, o.y + 10.0f * e.y, o.z + 10.0f * e.z)};
    acpDrawLineStrip3D(v, 2);
  }
  acpDrawPrimitiveEnd();
}

void putAxis(const _sMatrix34* m, int id) {
  if (m == nullptr) return;
  // Reads down a column, one element from each row; any scale in m therefore shows in the length
  // of the lines.
  auto column = [m](int c) { return _sVector3d{m->m[0][c], m->m[1][c], m->m[2][c]}; };
  putAxis(column(3), column(0), column(1), column(2), id);
}

void vrb_setupTexture(ov::_sSerial::_sSceneDatabase* database) {
  if (database == nullptr) return;
  const s16 count = database->getTextureNumber();
  for (s32 i = 0; i < count; ++i) putPlane2D({0, 0, 0}, {1, 1, 0}, database->getTexture(i), kWarmUpLayer);
}

void vrb_setInitTextureGL() {
  // Slot 0 is left out. A null database needs no test here because vrb_setupTexture returns at
  // once for it.
  for (u32 slot = 1; slot < _sScene::kSceneDatabaseSlots; ++slot) {
    vrb_setupTexture(ov::_sSerial::_sSceneDatabase::get(slot));
  }
}
