/*
 * Keeps the recent positions of one or two moving points as timed slots, and holds the vertex
 * pairs, texture mapping and draw that turn such a record into a triangle strip. A history is
 * allocated once, reset to a start time, then fed through store; shift makes room when the slots
 * are full, and fit must follow new keys before at reads the curve. The belt base supplies
 * vertices and screen mapping, while the free functions find the eye, pull points toward it and
 * derive a fade step.
 */
#include "layout/modules/FnmBelt.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/runtime/Camera.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvMatrix.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvScreen.h"

namespace {

constexpr f32 kDegenerate = 1.1920929e-7f;
// The least gap between the key times of neighbouring slots.
constexpr f32 kKeyGap = 0.0001f;

template <class T>
std::unique_ptr<T[]> zeroed(u32 n) {
  return std::unique_ptr<T[]>(new (std::nothrow) T[n]());
}

}  // namespace

bool FnmBeltHistory::allocate(u32 slots, u32 edges, bool spline) {
  m_slots = slots;
  m_edges = std::min<u32>(edges, 2);
  m_spline = spline;
  m_times = zeroed<f32>(slots);
  m_filled = zeroed<u8>(slots);
  if (m_times == nullptr || m_filled == nullptr) return false;
  for (u32 e = 0; e < m_edges; ++e) {
    m_points[e] = zeroed<KfVector>(slots);
    if (m_points[e] == nullptr) return false;
    if (spline) {
      m_keys[e] = zeroed<ZvInterpolationKBSpline::Key>(slots);
      if (m_keys[e] == nullptr) return false;
    }
  }
  return true;
}

void FnmBeltHistory::reset(f32 start) {
  slot = 0;
  clock = start;
  std::fill_n(m_filled.get(), m_slots, u8{0});
  std::fill_n(m_times.get(), m_slots, 0.0f);
  for (u32 e = 0; e < m_edges; ++e) {
    std::fill_n(m_points[e].get(), m_slots, KfVector{});
    if (m_spline) std::fill_n(m_keys[e].get(), m_slots, ZvInterpolationKBSpline::Key{});
  }
}

void FnmBeltHistory::store(u32 i, f32 time, const KfVector* points, bool fill) {
  if (i >= m_slots) return;
  auto set = [&](u32 at, f32 t, const KfVector& p, u32 e) {
    m_points[e][at] = p;
    if (m_spline) ZvInterpolationKBSpline::SetKey(m_keys[e][at], t, p.x, p.y, p.z, 0, 0, 0, 0, 0);
  };
  // Key times rise strictly, or the curve cannot be made: a slot stamped
  // no later than the filled slot below it (a frame re-run with a step of 0
  // re-stamps the newest slot with the clock the next step stamps again)
  // takes a time just above it, with room for the skipped slots between.
  if (fill) {
    s64 below = static_cast<s64>(i) - 1;
    while (below >= 0 && m_filled[below] == 0) --below;
    if (below >= 0) {
      // For slot 3 above filled slot 1 stamped 5, the least time is 5 + 2 × 0.0001 = 5.0002, which
      // leaves slot 2 a time between them.
      const f32 least = m_times[below] + kKeyGap * static_cast<f32>(static_cast<s64>(i) - below);
      // The negated test also catches a NaN time. Far from zero the gap can vanish in rounding, as
      // at 4096 where neighbouring floats lie about 0.0005 apart, and the next float up is taken
      // instead.
      if (!(time >= least)) time = least > m_times[below] ? least : std::nextafter(m_times[below], 1e30f);
    }
  }
  m_times[i] = time;
  for (u32 e = 0; e < m_edges; ++e) set(i, time, points[e], e);
  if (!fill) return;
  m_filled[i] = 1;
  // A skipped slot below takes the point of the slot before it, its key
  // time spread evenly between its filled neighbours', so the curve reads
  // no empty slot and its times keep rising.
  u32 last = 0;
  // Slot 0 serves as the first anchor, so it has to be stored first. With slots 1 and 4 filled at
  // times 1 and 4, slot 2 gets 1 + 3 × 1/3 = 2 and, as the new anchor, lets slot 3 get 2 + 2 × 1/2
  // = 3. The inner search ends at slot i at the latest, which was marked filled above.
  for (u32 j = 1; j < i; ++j) {
    if (m_filled[j] != 0) {
      last = j;
      continue;
    }
    u32 next = j;
    while (m_filled[next] == 0) ++next;
    const f32 share = static_cast<f32>(j - last) / static_cast<f32>(next - last);
    m_times[j] = m_times[last] + (m_times[next] - m_times[last]) * share;
    for (u32 e = 0; e < m_edges; ++e) set(j, m_times[j], m_points[e][j - 1], e);
    m_filled[j] = 1;
    last = j;
  }
}

// The filled flags stay put and the last slot keeps its old content, so this suits a full history
// whose last slot is stored again right after.
void FnmBeltHistory::shift() {
  for (u32 i = 0; i + 1 < m_slots; ++i) {
    m_times[i] = m_times[i + 1];
    for (u32 e = 0; e < m_edges; ++e) {
      m_points[e][i] = m_points[e][i + 1];
      if (m_spline) m_keys[e][i] = m_keys[e][i + 1];
    }
  }
}

bool FnmBeltHistory::fit(u32 last) {
  if (!m_spline || last >= m_slots) return false;
  bool ok = true;
  // Create stands before ok in the test, so the second edge is still fitted when the first fails.
  for (u32 e = 0; e < m_edges; ++e) ok = m_curve[e].Create(m_keys[e].get(), last + 1) != 0 && ok;
  return ok;
}

KfVector FnmBeltHistory::at(u32 edge, f32 time) const {
  KfVector p{};
  m_curve[edge].GetPosition(p, time);
  return p;
}

_fnmBeltBase::_fnmBeltBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) {
  _callState |= CALL_WANTS_DRAW;
}

bool _fnmBeltBase::allocateVertices(u32 pairs) {
  m_pairs = pairs;
  m_vertices = zeroed<QvTextureVertex>(2 * pairs);
  return m_vertices != nullptr;
}

void _fnmBeltBase::resetUv(u32 k) {
  QvTextureVertex* v = &m_vertices[2 * k];
  f32 u = 0.0f;
  // Testing the last pair first makes its u exactly 1 and spares a single pair the division 0 ÷ 0.
  // Five pairs get 0, 0.25, 0.5, 0.75 and 1.
  if (m_uvMode == UV_FIXED) u = k + 1 == m_pairs ? 1.0f : static_cast<f32>(k) / static_cast<f32>(m_pairs - 1);
  v[0].u = u;
  v[0].v = 0.0f;
  v[1].u = u;
  v[1].v = 1.0f;
}

void _fnmBeltBase::takeScreen(f32 left, f32 right, f32 top, f32 bottom) {
  QvScreen::GetSize(&m_windowW, &m_windowH);
  m_rectLeft = left;
  m_rectTop = top;
  m_rectW = right - left;
  m_rectH = bottom - top;
}

bool _fnmBeltBase::frameBufferUv(const KfVector& p, f32* u, f32* v) const {
  KfVector eye;
  if (!_fnmBeltEye(&eye)) return false;
  f32 x = 0.0f, y = 0.0f;
  if (QvScreen::CalculateProjection(nullptr, &p, &x, &y) == 0) return false;
  // Scales the projected position from the window into the rectangle: x = 320 in a window 640
  // wide, with left 0.5 and width 0.25, gives 0.625. A window size of 0 falls back to the
  // rectangle's edge.
  const f32 fx = m_windowW > 0.0f ? m_rectW / m_windowW * x + m_rectLeft : m_rectLeft;
  const f32 fy = m_windowH > 0.0f ? m_rectH / m_windowH * y + m_rectTop : m_rectTop;
  _fnkGetFrameBufferUVParam(m_texture, u, v, fx, fy);
  return true;
}

f32 _fnmBeltBase::timeSource(s32 word) const {
  const QvObject3D* object = _pBranchStatus->_pCoordinateObject;
  if (word != 0 && object != nullptr) return object->_frame;
  return GetMyCounter();
}

void _fnmBeltBase::drawStrip() const {
  QvEnv* env = g_pEnv;
  if (env == nullptr) return;
  env->PushAttribute();
  const QvEnvTextureScope texture(env, m_texture, 0);
  QvAttribute* a = env->GetAttribute();
  const u8 blend = a->blendMode;
  a->blendMode = static_cast<u8>(m_blend);
  QvMatrixPush();
  QvMatrixUnit();
  QvPolygon3DDrawStrip(m_vertices.get(), static_cast<s32>(2 * m_pairs), 1);
  QvMatrixPop();
  a->blendMode = blend;
  env->PopAttribute();
}

bool _fnmBeltEye(KfVector* eye) {
  const QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
  if (camera == nullptr || camera->_pCamera == nullptr) return false;
  const auto& e = camera->_pCamera->vPosition;
  *eye = {e.x, e.y, e.z, 0.0f};
  return true;
}

KfVector _fnmBeltApproach(const KfVector& p, const KfVector& eye, f32 distance) {
  KfVector d{eye.x - p.x, eye.y - p.y, eye.z - p.z, 0.0f};
  const f32 sq = d.x * d.x + d.y * d.y + d.z * d.z;
  if (!(sq > kDegenerate)) {
    d = {0.0f, 1.0f, 0.0f, 0.0f};
  } else {
    const f32 k = 1.0f / std::sqrt(sq);
    d = {d.x * k, d.y * k, d.z * k, 0.0f};
  }
  return {p.x + d.x * distance, p.y + d.y * distance, p.z + d.z * distance, p.w};
}

s32 _fnmBeltAlphaStep(f32 alpha, f32 fade) {
  // With alpha 1 and fade 10, trunc(25.5) = 25 gives 250, short of 255, so the search starts at
  // ceil(25.5) − 1 = 25 and stops at 26.
  s32 c = std::max(_fnmTruncS32(alpha * 255.0f / fade), 0);
  if (static_cast<f32>(c) * fade >= 255.0f) return c;
  // The least c from there with c × fade ≥ 255, found from 255 ÷ fade
  // rather than one unit at a time: a tiny fade needs a huge step.
  c = std::max(c, _fnmTruncS32(std::ceil(255.0f / fade)) - 1);
  while (static_cast<f32>(c) * fade < 255.0f && c < 2147483647) ++c;
  return c;
}
