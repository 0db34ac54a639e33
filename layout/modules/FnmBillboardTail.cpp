/*
 * Draws a ribbon that trails one moving point and turns its width toward the camera. Setup checks
 * the block, allocates and resets; each active frame then records the point's world position in
 * the history at the belt clock, samples the record from newest to oldest into m_samples, and
 * builds two vertices around each sample. The clock moves on after that, so a slot carries the
 * time before the step. Drawing waits until two slots are filled, and a setup failure leaves each
 * later call doing nothing.
 */
#include <algorithm>
#include <cmath>

#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmBelt.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvObject3D.h"

namespace {

constexpr u32 kTailWords = 26;
constexpr f32 kTailPause = 0.0001f;

f32 distanceSq(const KfVector& a, const KfVector& b) {
  const f32 x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
  return x * x + y * y + z * z;
}

}  // namespace

_fnmBillboardTail::_fnmBillboardTail(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmBeltBase(t, b, l) {
  const FnkMomParam p(this);
  if (p.count() < kTailWords) {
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
  m_blend = p.s(8);
  m_node = p.s(9);
  m_headWidth = p.f(10);
  m_tailWidth = p.f(11);
  m_twist = p.s(12);
  m_spline = p.s(13) == 0;
  m_offset = {p.f(14), p.f(15), p.f(16), 0.0f};
  m_r = p.f(17);
  m_g = p.f(18);
  m_b = p.f(19);
  m_alpha = p.f(20);
  m_approach = p.f(21);
  for (u32 i = 0; i < 4; ++i) m_rect[i] = p.f(22 + i);
}

void _fnmBillboardTail::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled()) return;
  // A segment word below 1 leaves the last pair without a neighbour and
  // divides the UV and width steps by 0.
  const bool usable =
      m_historyLength >= 1 && m_historyLength < kFnmBeltMaxSlots && m_segments >= 1 && m_segments < kFnmBeltMaxSlots;
  m_texture = _pLeafStatus->GetTexturePtr();
  if (!usable || m_texture == nullptr) {
    disable();
    return;
  }
  // The extra slot and pair are why both words must stay below the maximum: 1023 already gives
  // 1024.
  const u32 slots = static_cast<u32>(m_historyLength) + 1, n = static_cast<u32>(m_segments) + 1;
  m_samples.reset(new (std::nothrow) KfVector[n]());
  if (!allocateVertices(n) || m_samples == nullptr || !m_history.allocate(slots, 1, m_spline)) {
    disable();
    return;
  }
  takeScreen(m_rect[0], m_rect[1], m_rect[2], m_rect[3]);
  m_halfWidth = m_headWidth * 0.5f;
  // Half widths fall evenly: head 10, tail 2 and 4 segments give a step of 8 ÷ 8 = 1 and halves 5,
  // 4, 3, 2, 1.
  m_decrement = (m_headWidth - m_tailWidth) / (2.0f * static_cast<f32>(m_segments));
  _SetInit();
}

void _fnmBillboardTail::_SetInit() {
  if (m_vertices == nullptr) return;
  m_history.reset(m_start);
  for (u32 k = 0; k < m_pairs; ++k) {
    const f32 alpha = std::max(m_alpha - static_cast<f32>(k) * m_decrease, 0.0f);
    const ov::_sSerial::_sColor8 colour(_fnmPackColorClamped({m_r, m_g, m_b, alpha}));
    for (u32 e = 0; e < 2; ++e) {
      QvTextureVertex& v = m_vertices[2 * k + e];
      v.x = v.y = v.z = 0.0f;
      v.color = colour;
    }
    m_samples[k] = {};
    resetUv(k);
  }
}

void _fnmBillboardTail::ExecCallingNow(ZvMatrix* m, float step) {
  if (isDisabled()) return;
  const f32 time = timeSource(m_timeSource);
  if (time < m_start) return;
  // Each frame within 0.0001 of the start empties the history again, so a time source that returns
  // to the start begins a new tail without a streak from the old place.
  if (time <= m_start + kTailPause) _SetInit();
  FnmBeltHistory& h = m_history;
  // A negative end keeps the tail running for good. With end 30 and fade 10 it updates up to clock
  // 40.
  if (m_end < 0.0f || h.clock <= m_end || h.clock <= m_end + m_fade) {
    // The fade keeps the colours: the tail goes on following its point.
    _UpdateVertex(step, m);
  } else {
    flags |= FLAG_ENDED;
  }
  h.clock += step;
}

void _fnmBillboardTail::_GetNodeWorldPos(KfVector* p, const ZvMatrix* leaf) const {
  const QvObject3D* object = _pBranchStatus->_pCoordinateObject;
  if (object == nullptr || m_node < 0) {
    *p = {leaf->m[3], leaf->m[7], leaf->m[11], 0.0f};
    return;
  }
  const _fndBranchControl* branch = _pDataInst->getCurrentBranch();
  ZvMatrix base;
  _fnmNodeBase(FNM_NODE_BASE_TRUNK_LEAF_UNIT, branch != nullptr ? static_cast<s32>(branch->coordinateMode) : 0,
               _pTrunkStatus, *leaf, &base);
  ZvMatrix m = base;
  object->GetNodeConverted(&m, &base, m_node);
  ZvMatrixCalcPoint(p, &m, &m_offset);
  p->w = 0.0f;
}

KfVector _fnmBillboardTail::_GetLinearPosition(u32 k) const {
  const u32 slot = m_history.slot;
  // Spreads the pairs over the slots in use, newest first. With slot 5 and 4 pairs, k = 1 gives 5
  // − 1.25 = 3.75, so a quarter of slot 3 and three quarters of slot 4.
  const f32 f = static_cast<f32>(slot) - static_cast<f32>(k) * static_cast<f32>(slot) / static_cast<f32>(m_pairs);
  if (f < 0.0f) return m_history.point(0, 0);
  const u32 i = static_cast<u32>(f);
  const f32 r = f - static_cast<f32>(i);
  const KfVector& a = m_history.point(0, i);
  if (r == 0.0f || i + 1 >= m_history.slotCount()) return a;
  const KfVector& b = m_history.point(0, i + 1);
  return {a.x * (1.0f - r) + b.x * r, a.y * (1.0f - r) + b.y * r, a.z * (1.0f - r) + b.z * r, 0.0f};
}

void _fnmBillboardTail::_UpdateVertex(f32 step, const ZvMatrix* leaf) {
  FnmBeltHistory& h = m_history;
  KfVector p;
  _GetNodeWorldPos(&p, leaf);
  // The first call only plants slot 0 at time 0; a ribbon needs a second slot.
  if (!h.filled(0)) {
    h.store(0, 0.0f, &p, true);
    return;
  }
  f32 t = h.clock - m_start;
  const u32 slots = h.slotCount();
  // A pause overwrites the newest slot's point but keeps its key time: the
  // clock already stands where the next step will stamp its slot, so
  // taking it here would leave two keys at one time.
  if (!(step > kTailPause) && h.filled(h.slot)) t = h.keyTime(h.slot);
  if (step > kTailPause && h.filled(h.slot)) ++h.slot;
  if (h.slot >= 1 && !h.filled(h.slot - 1)) --h.slot;
  // Time between samples, taking a slot as one time unit. Once full, length 10 with 5 pairs gives
  // 2: from t = 30 the samples fall at 30, 28, 26, 24 and 22.
  f32 samplingStep = static_cast<f32>(h.slot) / static_cast<f32>(m_pairs);
  if (h.slot >= slots) {
    if (std::fabs(step) > kTailPause) h.shift();
    h.slot = slots - 1;
    samplingStep = static_cast<f32>(m_historyLength) / static_cast<f32>(m_pairs);
  }
  h.store(h.slot, t, &p, true);
  if (h.filled(1)) rebuild(t, samplingStep);
}

void _fnmBillboardTail::rebuild(f32 t, f32 samplingStep) {
  FnmBeltHistory& h = m_history;
  if (m_spline) h.fit(h.slot);
  KfVector eye{};
  // The sides face the eye: without a camera the tail keeps its last
  // vertices (the history still records).
  if (!_fnmBeltEye(&eye)) return;
  const u32 n = m_pairs;
  f32 s = t;
  // All samples are placed before any side is built, since a tangent needs the neighbour's final
  // position.
  for (u32 k = 0; k < n; ++k) {
    KfVector& q = m_samples[k];
    if (m_spline) {
      q = h.at(0, s);
      s = std::max(s - samplingStep, 0.0f);
    } else {
      q = k == 0 ? h.point(0, h.slot) : _GetLinearPosition(k);
    }
    q = _fnmBeltApproach(q, eye, m_approach);
  }
  KfVector direction{0.0f, 1.0f, 0.0f, 0.0f};
  for (u32 k = 0; k < n; ++k) {
    const KfVector& p = m_samples[k];
    // Unless m_twist is 1, the side found at the head serves the whole ribbon.
    if (k == 0 || m_twist == 1) {
      // The last pair has no follower, so it measures from the one before with the signs reversed,
      // keeping the tangent pointed toward the head. At least 2 pairs exist because m_segments is
      // 1 or more.
      const KfVector& o = k + 1 < n ? m_samples[k + 1] : m_samples[k - 1];
      const KfVector tangent =
          k + 1 < n ? KfVector{p.x - o.x, p.y - o.y, p.z - o.z, 0.0f} : KfVector{o.x - p.x, o.y - p.y, o.z - p.z, 0.0f};
      // tangent × (p − E): the view vector second.
      direction = _fnmRibbonSide({p.x - eye.x, p.y - eye.y, p.z - eye.z, 0.0f}, tangent, 1.0f, false);
    }
    const f32 w = halfWidth(k);
    const KfVector side{direction.x * w, direction.y * w, direction.z * w, 0.0f};
    const KfVector minus{p.x - side.x, p.y - side.y, p.z - side.z, 0.0f};
    const KfVector plus{p.x + side.x, p.y + side.y, p.z + side.z, 0.0f};
    QvTextureVertex* v = &m_vertices[2 * k];
    bool swap = false;
    if (m_twist == 1 && k >= 1) {
      const KfVector before{v[-2].x, v[-2].y, v[-2].z, 0.0f};
      // The side can flip between pairs. Putting the end nearer the previous pair's first vertex
      // first helps keep the strip's edges from crossing.
      swap = distanceSq(plus, before) <= distanceSq(minus, before);
    }
    const KfVector& first = swap ? plus : minus;
    const KfVector& second = swap ? minus : plus;
    v[0].x = first.x, v[0].y = first.y, v[0].z = first.z;
    v[1].x = second.x, v[1].y = second.y, v[1].z = second.z;
    if (m_uvMode == UV_LEAF) {
      const f32 u0 = _pLeafStatus->_ua, u1 = _pLeafStatus->_ub;
      v[0].u = v[1].u = u0 + static_cast<f32>(k) * (u1 - u0) / static_cast<f32>(n);
      v[0].v = _pLeafStatus->_va;
      v[1].v = _pLeafStatus->_vb;
    } else if (m_uvMode == UV_FRAME_BUFFER) {
      frameBufferUv(minus, &v[0].u, &v[0].v);
      frameBufferUv(plus, &v[1].u, &v[1].v);
    }
  }
}

void _fnmBillboardTail::ExecCallingAfter(ZvMatrix*, float) {
  if (!isDisabled() && _isKeepAffection() == 0) _SetInit();
}

void _fnmBillboardTail::DrawCallingNow(ZvMatrix*, float) {
  // Until slot 1 is filled the vertices still sit at zero from the reset.
  if (isDisabled() || m_vertices == nullptr || !m_history.filled(1)) return;
  drawStrip();
}

FNK_BIND_MOMENTUM_KIND(122, _fnmBillboardTail, GetId)
