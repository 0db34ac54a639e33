/*
 * Draws a ribbon trailing behind two points fixed to an object's nodes, by keeping a short history
 * of their positions and laying a vertex strip along it. The constructor only reads the block. The
 * opening call checks it, allocates the buffers and resets the belt, and each later frame advances
 * the history clock, records both points and rebuilds the strip from the present backwards. Once
 * the end time has passed, the vertex alphas are also lowered step by step. The draw call depends
 * on that order, since it needs two filled history slots.
 */
#include <algorithm>
#include <cmath>

#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmBelt.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvObject3D.h"

namespace {

// The last word read is 35, the fourth of m_rect, so a shorter block is refused before anything is
// read.
constexpr u32 kBlurWords = 36;
// Used for two things: the width of the window after m_start in which the belt resets, and the
// step below which a frame counts as paused.
constexpr f32 kPause = 0.0001f;

// An edge takes eleven words in a row, so the edges at 9 and 20 adjoin and the second ends at 30,
// just before m_approach.
_fnmBlurBelt::Edge readEdge(const FnkMomParam& p, u32 w) {
  _fnmBlurBelt::Edge e;
  e.node = p.s(w);
  e.offset = {p.f(w + 1), p.f(w + 2), p.f(w + 3), 0.0f};
  e.r = p.f(w + 4);
  e.g = p.f(w + 5);
  e.b = p.f(w + 6);
  e.alpha = p.f(w + 7);
  e.revision = p.s(w + 8);
  e.amount = p.f(w + 9);
  e.push = p.f(w + 10);
  return e;
}

u32 clampedByte(s64 v) { return static_cast<u32>(std::clamp<s64>(v, 0, 255)); }

}  // namespace

_fnmBlurBelt::_fnmBlurBelt(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmBeltBase(t, b, l) {
  const FnkMomParam p(this);
  if (p.count() < kBlurWords) {
    disable();
    return;
  }
  m_timeSource = p.s(0);
  m_start = p.f(1);
  m_end = p.f(2);
  m_fade = p.f(3);
  m_historyLength = p.s(4);
  m_segments = p.s(5);
  m_decrease = p.f(6);
  m_uvMode = p.s(7);
  m_edge[0] = readEdge(p, 9);
  m_edge[1] = readEdge(p, 20);
  m_approach = p.f(31);
  for (u32 i = 0; i < 4; ++i) m_rect[i] = p.f(32 + i);
  // Blend mode at word 8 is taken at the start, as the history's sizes.
  m_blend = p.s(8);
}

void _fnmBlurBelt::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled()) return;
  // A fade of 0 or below would make the alpha-step search endless.
  const bool usable = m_fade > 0.0f && m_historyLength >= 1 && m_historyLength < kFnmBeltMaxSlots && m_segments >= 0 &&
                      m_segments < kFnmBeltMaxSlots;
  m_texture = _pLeafStatus->GetTexturePtr();
  // Frame-buffer UVs scale by the leaf texture's size.
  if (!usable || (m_uvMode == UV_FRAME_BUFFER && m_texture == nullptr)) {
    disable();
    return;
  }
  // One step serves both edges and comes from the more opaque of them.
  m_alphaStep = _fnmBeltAlphaStep(std::max(m_edge[0].alpha, m_edge[1].alpha), m_fade);
  // Segments lie between pairs, so 4 segments need 5 pairs and 10 vertices; the history likewise
  // has one slot more than its length, for slot 0.
  const u32 slots = static_cast<u32>(m_historyLength) + 1, n = static_cast<u32>(m_segments) + 1;
  m_alpha.reset(new (std::nothrow) s32[2 * n]());
  if (!allocateVertices(n) || m_alpha == nullptr || !m_history.allocate(slots, 2, true)) {
    disable();
    return;
  }
  takeScreen(m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
  _SetInit();
}

void _fnmBlurBelt::_SetInit() {
  if (m_vertices == nullptr) return;
  m_history.reset(m_start);
  for (u32 k = 0; k < m_pairs; ++k) {
    for (u32 e = 0; e < 2; ++e) {
      const Edge& edge = m_edge[e];
      // Floored at 0 but not capped at 255, because the fade subtracts from this value. Alpha 1.0
      // with a decrease of 0.25 gives 127 at pair 2 and 0 from pair 4 on.
      const s32 a = std::max(_fnmTruncS32((edge.alpha - static_cast<f32>(k) * m_decrease) * 255.0f), 0);
      m_alpha[2 * k + e] = a;
      const u32 rgb = _fnmPackColorClamped({edge.r, edge.g, edge.b, 0.0f}) & 0xFFFFFFu;
      QvTextureVertex& v = m_vertices[2 * k + e];
      v.x = v.y = v.z = 0.0f;
      v.color = ov::_sSerial::_sColor8(clampedByte(a) << 24 | rgb);
    }
    resetUv(k);
  }
}

void _fnmBlurBelt::ExecCallingNow(ZvMatrix* m, float step) {
  if (isDisabled() || _pBranchStatus->_pCoordinateObject == nullptr) return;
  const f32 time = timeSource(m_timeSource);
  if (time < m_start) return;
  // Resetting before the clock advances keeps the trail of an earlier run from joining the new
  // one.
  if (time <= m_start + kPause) _SetInit();
  FnmBeltHistory& h = m_history;
  // Kept from before the step so that _UpdateVertex can tell whether the clock crossed a whole
  // unit.
  m_floorBefore = std::floor(h.clock);
  h.clock += step;
  // A negative m_end means the belt has no end and does not fade.
  if (m_end < 0.0f || h.clock <= m_end) {
    _UpdateVertex(step, m);
    return;
  }
  if (!(h.clock <= m_end + m_fade)) return;
  _UpdateVertex(step, m);
  // Only whole units count, and the sum restarts from the stored alpha each frame: 200 with a step
  // of 20, 3.7 units past the end, gives 140. The product is formed in 64 bits, so a long fade
  // cannot wrap.
  const s64 units = _fnmTruncS32(h.clock - m_end);
  for (u32 i = 0; i < 2 * m_pairs; ++i) {
    QvTextureVertex& v = m_vertices[i];
    const u32 a = clampedByte(static_cast<s64>(m_alpha[i]) - units * m_alphaStep);
    v.color = ov::_sSerial::_sColor8((v.color.argb() & 0xFFFFFFu) | a << 24);
  }
}

void _fnmBlurBelt::_GetNodeWorldPos2(KfVector* a, KfVector* b, const ZvMatrix* leaf) const {
  const QvObject3D* object = _pBranchStatus->_pCoordinateObject;
  const _fndBranchControl* branch = _pDataInst->getCurrentBranch();
  ZvMatrix base;
  _fnmNodeBase(FNM_NODE_BASE_TRUNK_LEAF_UNIT, branch != nullptr ? static_cast<s32>(branch->coordinateMode) : 0,
               _pTrunkStatus, *leaf, &base);
  auto at = [&](s32 node, const KfVector& offset) {
    ZvMatrix m = base;
    object->GetNodeConverted(&m, &base, node);
    KfVector out{};
    ZvMatrixCalcPoint(&out, &m, &offset);
    out.w = 0.0f;
    return out;
  };
  *a = at(m_edge[0].node, m_edge[0].offset);
  *b = at(m_edge[1].node >= 0 ? m_edge[1].node : m_edge[0].node, m_edge[1].offset);
}

// Type 1 grows along the belt from 0 at the newest pair; type 2 rises to the middle and falls
// again. With n = 5, type 2 gives 0, 0.4, 0.8, 0.4 and 0 times the amount. Other types leave the
// point alone.
KfVector _fnmBlurBelt::revise(s32 type, const KfVector& p, const KfVector& d, u32 k, u32 n, f32 amount) {
  f32 by = 0.0f;
  if (type == 1) {
    by = static_cast<f32>(k) / static_cast<f32>(n) * amount;
  } else if (type == 2) {
    const u32 m = k <= n / 2 ? k : n - k - 1;
    by = static_cast<f32>(m) / static_cast<f32>(n) * 2.0f * amount;
  } else {
    return p;
  }
  return {p.x + d.x * by, p.y + d.y * by, p.z + d.z * by, p.w};
}

void _fnmBlurBelt::_UpdateVertex(f32 step, const ZvMatrix* leaf) {
  FnmBeltHistory& h = m_history;
  KfVector points[2];
  _GetNodeWorldPos2(&points[0], &points[1], leaf);
  // The first frame after a reset only fills slot 0; one position cannot make a strip.
  if (!h.filled(0)) {
    h.store(0, 0.0f, points, true);
    return;
  }
  const u32 slots = h.slotCount();
  f32 t = h.clock - m_start;
  // A paused belt records one unit ahead, in a slot it never marks filled.
  if (step < kPause) t += 1.0f;
  const f32 up = std::ceil(t);
  u32 slot = up >= static_cast<f32>(slots) ? slots : static_cast<u32>(std::max(up, 0.0f));
  // Searches from the slot below the wanted one down to slot 1 and takes the first empty one it
  // meets. If slot 4 is wanted but 3 is empty, this frame is recorded in 3.
  for (u32 i = std::min(slot, slots); i-- > 1;) {
    if (!h.filled(i)) {
      slot = i;
      break;
    }
  }
  f32 span = t;
  if (slot >= slots) {
    // With the history full, old entries move on only when a whole unit is crossed: 7.8 to 7.9
    // rewrites the last slot, 7.8 to 8.1 shifts first.
    if (h.clock - m_floorBefore >= 1.0f) h.shift();
    slot = slots - 1;
    span = static_cast<f32>(m_historyLength);
  }
  h.slot = slot;
  h.store(slot, t, points, step > kPause);
  if (!h.filled(1)) return;
  h.fit(slot);

  KfVector eye{};
  const bool camera = _fnmBeltEye(&eye);
  const u32 n = m_pairs;
  // Pair 0 samples the present and later pairs go back by span / n, stopping at 0. A span of 8
  // with 5 pairs steps by 1.6.
  f32 s = t;
  for (u32 k = 0; k < n; ++k) {
    KfVector a = h.at(0, s), b = h.at(1, s);
    KfVector d{b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
    ZvVectorUnit(&d, nullptr);
    // d points from edge 0 to edge 1 for both calls, so a positive amount moves edge 0 inwards and
    // edge 1 outwards.
    a = revise(m_edge[0].revision, a, d, k, n, m_edge[0].amount);
    b = revise(m_edge[1].revision, b, d, k, n, m_edge[1].amount);
    QvTextureVertex* v = &m_vertices[2 * k];
    if (m_uvMode == UV_LEAF) {
      const f32 u0 = _pLeafStatus->_ua, u1 = _pLeafStatus->_ub;
      f32 u = m_segments > 0 ? u0 + static_cast<f32>(k) * (u1 - u0) / static_cast<f32>(m_segments) : u0;
      u = std::min(u, u1);
      v[0].u = v[1].u = u;
      v[0].v = _pLeafStatus->_va;
      v[1].v = _pLeafStatus->_vb;
    } else if (m_uvMode == UV_FRAME_BUFFER && camera) {
      f32 ua = v[0].u, va = v[0].v, ub = v[1].u, vb = v[1].v;
      frameBufferUv(a, &ua, &va);
      frameBufferUv(b, &ub, &vb);
      KfVector e{ub - ua, vb - va, 0.0f, 0.0f};
      ZvVectorUnit(&e, nullptr);
      v[0].u = ua + e.x * m_edge[0].push;
      v[0].v = va + e.y * m_edge[0].push;
      v[1].u = ub + e.x * m_edge[1].push;
      v[1].v = vb + e.y * m_edge[1].push;
    }
    // The approach comes last, so the frame-buffer UVs above belong to the points before they are
    // moved.
    if (camera) {
      a = _fnmBeltApproach(a, eye, m_approach);
      b = _fnmBeltApproach(b, eye, m_approach);
    }
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z;
    s = std::max(s - span / static_cast<f32>(n), 0.0f);
  }
}

void _fnmBlurBelt::ExecCallingAfter(ZvMatrix*, float) {
  if (!isDisabled() && _isKeepAffection() == 0) _SetInit();
}

void _fnmBlurBelt::DrawCallingNow(ZvMatrix*, float) {
  // Until slot 1 is filled the vertices still hold the zero positions set by _SetInit.
  if (isDisabled() || m_vertices == nullptr || !m_history.filled(1) || IsDebug()) return;
  drawStrip();
}

FNK_BIND_MOMENTUM_KIND(120, _fnmBlurBelt, GetId)
