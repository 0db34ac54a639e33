/*
 * Animates the four corners of a textured quad and draws them as a strip. The constructor copies
 * the block's words, and the opening call builds a position and a colour track per corner from
 * them and sets the texture coordinates. Each later frame steps the tracks, then refresh turns
 * their current values into vertices, which the draw call only reads. A failure sets FLAG_FAILED,
 * which the opening, frame and draw calls test before doing anything.
 */
#include "layout/modules/FnmScreen.h"

#include <algorithm>
#include <cstring>

#include "engine/database/SceneDatabase.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvMatrix.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvScreen.h"

namespace {

constexpr u16 kFrameBufferTexture = 0x0008;  // the leaf's texture is the frame buffer's
constexpr u32 kScreenQuad = 0x800;
constexpr u32 kCutFlags = 0x2000000;
constexpr u32 kCornerWords = 16;
// Words 0 to 9 are single settings, 10 to 13 the texture coordinates, 14 to 17 the corner lists
// and 18 the vertex-colour flag.
constexpr u32 kWords = 19;

// Reads the word's bits as a float; a corner's data mixes floats and whole counter times, so it is
// stored as raw words.
f32 wordF(u32 w) {
  f32 v;
  std::memcpy(&v, &w, sizeof v);
  return v;
}

void setUpTrack(_fnmTexScreen::Track* t, const f32 start[4], const f32 end[4], s32 from, s32 to) {
  *t = {};
  std::copy(start, start + 4, t->start);
  std::copy(end, end + 4, t->end);
  std::copy(start, start + 4, t->current);
  t->startTime = from;
  t->endTime = to;
  // The difference of two counter values from a file may not fit.
  const s64 duration = static_cast<s64>(to) - from;
  t->duration = static_cast<s32>(std::clamp<s64>(duration, INT32_MIN, INT32_MAX));
  // A track whose end is not after its start never runs: it stays at its start value and does not
  // jump to the end.
  t->active = t->duration > 0;
  t->remaining = static_cast<f32>(t->duration);
}

void stepTrack(_fnmTexScreen::Track* t, s32 c, f32 step) {
  if (!t->active) return;
  // Past the end the exact end value is taken and the track stops for good, even if the counter
  // later goes back; only a new set-up starts it again.
  if (t->endTime < c) {
    std::copy(t->end, t->end + 4, t->current);
    t->active = false;
    return;
  }
  if (t->startTime >= c) return;
  // The step subtracted is the previous frame's, 0 at first, hence the one frame of delay. From 0
  // to 10 with a step of 1, counter 1 gives k = 0, counter 2 gives 0.1 and counter 10 gives 0.9;
  // counter 11 takes the end value above.
  t->remaining -= t->lastStep;
  t->lastStep = step;
  const f32 duration = static_cast<f32>(t->duration);
  const f32 k = (duration - t->remaining) / duration;
  for (int i = 0; i < 4; ++i) {
    t->offset[i] = (t->end[i] - t->start[i]) * k;
    t->current[i] = t->start[i] + t->offset[i];
  }
}

// Wraps rather than clamps: 256 becomes 0 and -1 becomes 255.
u8 byteOf(f32 v) { return static_cast<u8>(static_cast<u32>(_fnmTruncS32(v)) & 0xFF); }

}  // namespace

_fnmTexScreen::_fnmTexScreen(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) {
  _callState |= CALL_WANTS_DRAW;
  const FnkMomParam p(this);
  if (p.count() < kWords) {
    flags |= FLAG_FAILED;
    return;
  }
  m_placement = p.s(0);
  m_sortOffset = p.s(1);
  m_blend = p.s(2);
  m_cut = p.s(3) != 0;
  m_drawMode = p.s(4);
  m_du = -p.f(5);
  m_dv = -p.f(6);
  m_pauseFirst = p.s(7);
  m_pauseLast = p.s(8);
  m_z = p.f(9);
  for (u32 i = 0; i < 4; ++i) m_uv[i] = p.f(10 + i);
  for (u32 c = 0; c < 4; ++c) {
    const u32* data = p.listData(14 + c, 0, kCornerWords);
    if (data == nullptr) {
      flags |= FLAG_FAILED;
      return;
    }
    std::copy(data, data + kCornerWords, m_corners[c].begin());
  }
  m_vertexColour = p.s(18) != 0;
}

void _fnmTexScreen::ExecCalling1st(ZvMatrix* m, float) {
  if ((flags & FLAG_FAILED) != 0) return;
  m_texture = _pLeafStatus->GetTexturePtr();
  if (m_texture == nullptr) {
    flags |= FLAG_FAILED;
    return;
  }
  f32 uv[4];
  // Scaled in a copy, so that m_uv keeps the block's values and a second opening does not scale
  // them twice.
  std::copy(m_uv, m_uv + 4, uv);
  if ((_pLeafStatus->_flags & kFrameBufferTexture) != 0) {
    f32 su = 1.0f, sv = 1.0f;
    _fnkGetFrameBufferUVParam(m_texture, &su, &sv, QvScreen::GetWidth(), QvScreen::GetHeight());
    uv[0] *= su;
    uv[2] *= su;
    uv[1] *= sv;
    uv[3] *= sv;
  }
  for (u32 c = 0; c < 4; ++c) {
    const std::array<u32, 16>& w = m_corners[c];
    const f32 p0[4] = {wordF(w[0]), wordF(w[1]), 0, 0}, p1[4] = {wordF(w[2]), wordF(w[3]), 0, 0};
    setUpTrack(&m_position[c], p0, p1, static_cast<s32>(w[4]), static_cast<s32>(w[5]));
    const f32 c0[4] = {wordF(w[6]), wordF(w[7]), wordF(w[8]), wordF(w[9])};
    const f32 c1[4] = {wordF(w[10]), wordF(w[11]), wordF(w[12]), wordF(w[13])};
    setUpTrack(&m_colour[c], c0, c1, static_cast<s32>(w[14]), static_cast<s32>(w[15]));
  }
  // Without scroll this fills only places and colours; the coordinates written below are the start
  // from which later frames scroll.
  refresh(false, m);
  const f32 us[4] = {uv[0], uv[0], uv[2], uv[2]}, vs[4] = {uv[1], uv[3], uv[1], uv[3]};
  for (u32 c = 0; c < 4; ++c) {
    m_vertices[c].u = us[c];
    m_vertices[c].v = vs[c];
  }
}

void _fnmTexScreen::ExecCallingNow(ZvMatrix* m, float step) {
  if ((flags & FLAG_FAILED) != 0 || step == 0.0f) return;
  const s32 c = _fnmTruncS32(GetMyCounter());
  for (u32 k = 0; k < 4; ++k) {
    stepTrack(&m_position[k], c, step);
    stepTrack(&m_colour[k], c, step);
  }
  // Equal pause bounds mean no scroll at all. With 10 and 20 the coordinates stand still from
  // counter 10 to 20 and move outside that; a last bound of -1 leaves no pause.
  const bool scroll = m_pauseFirst != m_pauseLast && (c < m_pauseFirst || c > m_pauseLast || m_pauseLast == -1);
  refresh(scroll, m);
}

void _fnmTexScreen::refresh(bool scroll, const ZvMatrix* leaf) {
  KfVector base{0, 0, 0, 0};
  if (m_placement == 1) {
    KfVector at{};
    ZvMatrixGetTranslate(&at, leaf);
    QvObject3D* object = _pBranchStatus->_pCoordinateObject;
    ZvMatrix node;
    if (object != nullptr && _pLeafControl->nodeMatrix == 1 &&
        object->GetNodeConverted(&node, &_pTrunkStatus->_coordinate, _pLeafControl->node) != 0) {
      KfVector n{};
      ZvMatrixGetTranslate(&n, &node);
      // Only the node's translation is added; its rotation and scale do not turn or stretch the
      // leaf's offset.
      at = {n.x + at.x, n.y + at.y, n.z + at.z, 0};
    }
    QvScreen::CalculateProjection(nullptr, &at, &base);
  }
  const QvColorReal leafColour{_pLeafStatus->_color2R, _pLeafStatus->_color2G, _pLeafStatus->_color2B,
                               _pLeafStatus->_color2A};
  const u32 packed = _fnmPackColorWrapped(leafColour);
  f32 ax = 1.0f, ay = 1.0f;
  QvScreen::GetAspect2D(&ax, &ay);
  for (u32 c = 0; c < 4; ++c) {
    QvTextureVertex& v = m_vertices[c];
    v.x = (base.x + m_position[c].current[0]) / ax;
    v.y = (base.y + m_position[c].current[1]) / ay;
    v.z = 0.0f;
    if (m_vertexColour) {
      v.color = ov::_sSerial::_sColor8(static_cast<u8>(packed >> 16), static_cast<u8>(packed >> 8),
                                       static_cast<u8>(packed), static_cast<u8>(packed >> 24));
    } else {
      const f32* argb = m_colour[c].current;
      v.color = ov::_sSerial::_sColor8(byteOf(argb[1]), byteOf(argb[2]), byteOf(argb[3]), byteOf(argb[0]));
    }
  }
  if (!scroll) return;
  for (u32 c = 0; c < 4; ++c) {
    m_vertices[c].u += m_du;
    m_vertices[c].v += m_dv;
    // Copied before the inner loop, which also shifts this corner: tested live, the corners after
    // it would miss the shift.
    const f32 u = m_vertices[c].u, v = m_vertices[c].v;
    for (QvTextureVertex& all : m_vertices) {
      // Shifting all four keeps the quad's width, even for corners not yet advanced. With u at 0,
      // 0, 1, 1 and a scroll of 0.1, the third corner reaches 1.1, all drop by 1, and the fourth
      // then advances to give -0.9, -0.9, 0.1, 0.1.
      if (u > 1.0f) all.u -= 1.0f;
      if (v > 1.0f) all.v -= 1.0f;
      if (u < -1.0f) all.u += 1.0f;
      if (v < -1.0f) all.v += 1.0f;
    }
  }
}

void _fnmTexScreen::setAttribute(QvAttribute* a) const {
  a->flags |= kScreenQuad;
  a->blendMode = static_cast<u8>(m_blend);
  if (m_cut) {
    a->_scale = 0.5f;  // the cut value
    // Assigned, not or-ed: the quad flag set above and the flags already on the attribute are
    // replaced.
    a->flags = kCutFlags;
  }
  static constexpr u8 kModeBits[3] = {0, 1, 3};
  if (m_drawMode >= 0 && m_drawMode <= 2) a->modeBits = static_cast<u8>((a->modeBits & ~0x1Fu) | kModeBits[m_drawMode]);
}

void _fnmTexScreen::DrawCallingNow(ZvMatrix*, float) {
  QvEnv* env = g_pEnv;
  // Every early exit must stay above PushAttribute, or the pushes below would lose their pops.
  if ((flags & FLAG_FAILED) != 0 || m_texture == nullptr || env == nullptr) return;
  env->PushAttribute();
  setAttribute(env->GetAttribute());
  env->_stackAttribute();
  // The offset counts for this draw only: kept, it would add up frame by
  // frame.
  const u16 sortGroup = env->_sortGroup;
  env->SetSortGroup(static_cast<u16>(std::clamp<s32>(sortGroup + m_sortOffset, 0, 0xFFFF)));
  // A surface number outside the database's textures, or a leaf without an object, falls back to
  // texture 0.
  s32 index = 0;
  if (_pLeafStatus->_pObject != nullptr) {
    const s32 s = _pLeafStatus->_pObject->GetTextureSurfaceNumber();
    const s32 count =
        m_texture->_pDatabase != nullptr ? static_cast<s32>(m_texture->_pDatabase->getTextureNumber()) : 0;
    if (s >= 0 && s < count) index = s;
  }
  const QvEnvTextureScope texture(env, m_texture, index);
  // The matrix is kept whichever the placement, as the z translation
  // below would otherwise stay on the environment's matrix.
  QvEnv::PushMatrix();
  // With placement 1 the vertices already hold the projected position, so the leaf's matrix must
  // not move them again; placement 0 or below draws under the current matrix.
  if (m_placement > 0) {
    ZvMatrix unit;
    ZvMatrixInit(&unit);
    QvEnv::SetCurrentMatrix(&unit);
  }
  QvMatrixTranslateXYZ(0.0f, 0.0f, m_z);
  QvPolygon2DDrawStrip(m_vertices.data(), 4, 0);
  QvEnv::PopMatrix();
  env->SetSortGroup(sortGroup);
  env->PopAttribute();
}

FNK_BIND_MOMENTUM_KIND(611, _fnmTexScreen, GetId)
