/*
 * Shifts the texture coordinates of a leaf, either by a steady scroll, by the direction of a fixed
 * vector as seen through the camera, or by values received from elsewhere. The two scrolls only
 * compute m_value each frame from the counter or the camera, while the received values go straight
 * to _fnmAddUv. That function adds to what the leaf already holds, so several shifts on one leaf
 * sum up.
 */
#include "layout/modules/FnmUv.h"

#include <cmath>
#include <cstring>

#include "layout/kernel/FnkCameraQuery.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/modules/FnmCamera.h"
#include "layout/render/QvObject3D.h"

namespace {

constexpr u32 kTextureLeafKind = 8;  // the leaf kind of a textured quad

}  // namespace

// A textured quad has a near and a far corner and ignores the layer: equal shifts slide the
// picture, unequal ones stretch it. A model takes only du and dv, and a leaf with neither is left
// alone.
void _fnmAddUv(_fnkLeafStatus* leaf, s32 layer, f32 du, f32 dv, f32 farU, f32 farV) {
  if (leaf->_kind == kTextureLeafKind) {
    leaf->_ua += du;
    leaf->_va += dv;
    leaf->_ub += farU;
    leaf->_vb += farV;
    return;
  }
  // The model takes layers 0 and 1 only and ignores any other.
  if (leaf->_pObject != nullptr) leaf->_pObject->AddUvOffset(layer, du, dv);
}

_fnmUvScrollNormal::_fnmUvScrollNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmAnimator(t, b, l, FnmUvRows::kPlain) {
  const FnkMomParam p(this);
  if (!requireWords(p, 4) || !readCounter(p, 3)) return;
  m_speed = read(p, 0);
  m_sink.layer = p.s(2);
}

void _fnmUvScrollNormal::ExecCallingNow(ZvMatrix*, float) {
  const f32 t = counter();
  // Taken from the counter and not summed, so no error builds up. fmod drops whole repeats and
  // keeps the sign: 0.3 × 5 = 1.5 gives 0.5, and −1.5 gives −0.5.
  for (u32 c = 0; c < N; ++c) m_value[c] = std::fmod(m_speed[c] * t, 1.0f);
}

_fnmUvScrollByCameraDirection::_fnmUvScrollByCameraDirection(_fnkTrunkStatus* t, _fnkBranchStatus* b,
                                                             _fnkLeafStatus* l)
    : _fnmAnimator(t, b, l, FnmUvRows::kPlain) {
  const FnkMomParam p(this);
  if (!requireWords(p, 6)) return;
  m_sink.layer = p.s(3);
  for (u32 axis = 0; axis < 2; ++axis) {
    const u32 word = 4 + axis;
    const u32 n = p.listCount(word);
    for (u32 k = 0; k < n; ++k) {
      const u32* data = p.listData(word, k, 3);
      if (data == nullptr) break;
      Range r;
      // The three words are copied as they lie, so the fields of Range must keep the order and
      // size of the data.
      static_assert(sizeof r == 3 * sizeof *data);
      std::memcpy(&r, data, sizeof r);
      m_ranges[axis].push_back(r);
    }
    // A list with an unreadable entry is as unusable as an empty one.
    if (m_ranges[axis].empty() || m_ranges[axis].size() != n) {
      disable();
      return;
    }
  }
}

void _fnmUvScrollByCameraDirection::ExecCalling1st(ZvMatrix* m, float s) {
  const FnkMomParam p(this);
  m_direction = {p.f(0), p.f(1), p.f(2), 0.0f};
  _fnmAnimator::ExecCalling1st(m, s);
}

// Adds up the ranges passed in full, then the part of the one that holds the angle. With 0 to 90
// at 0.005 and 90 to 180 at 0.002, −120 gives 0.45 + 0.06 = 0.51, negated and wrapped to 0.49.
// Only one repeat is wrapped, and an angle in no range gives 0.
f32 _fnmUvScrollByCameraDirection::offsetOf(const std::vector<Range>& ranges, f32 degrees) {
  const f32 a = std::fabs(degrees);
  f32 sum = 0.0f;
  for (const Range& r : ranges) {
    if (r.from <= a && a <= r.to) {
      f32 offset = sum + (a - r.from) * r.perDegree;
      if (degrees < 0.0f) offset = -offset;
      if (offset < 0.0f) {
        offset += 1.0f;
      } else if (offset > 1.0f) {
        offset -= 1.0f;
      }
      return offset;
    }
    sum += (r.to - r.from) * r.perDegree;
  }
  return 0.0f;
}

void _fnmUvScrollByCameraDirection::ExecCallingNow(ZvMatrix*, float) {
  // Without a camera the last offsets stay in m_value.
  if (isDisabled() || _fnmCurrentCamera() == nullptr) return;
  // The direction in world axes: the view's rotation transposed.
  ZvMatrix toWorld = _fnkCameraView();
  ZvMatrixTranspose(&toWorld);
  KfVector w{};
  ZvMatrixCalcVector(&w, &toWorld, &m_direction);
  ZvRotation angles{};
  _fnkVectorToRotation(&angles, w.x, w.y, w.z);
  const s32 turns[2] = {angles.y, angles.x};  // yaw, pitch
  for (u32 axis = 0; axis < 2; ++axis) {
    // A full turn is 65536 units. Folding to half a turn either way gives offsetOf a signed angle:
    // 49152 becomes −16384, which is −90 degrees.
    s32 angle = turns[axis];
    if (angle > 32768) {
      angle -= 65536;
    } else if (angle < -32768) {
      angle += 65536;
    }
    m_value[axis] = offsetOf(m_ranges[axis], static_cast<f32>(angle) * 0.0054931640625f);
  }
}

_fnmUvSet::_fnmUvSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 2)) return;
  m_layer = p.s(0);
  m_farCorner = p.u(1) != 0;
}

void _fnmUvSet::ExecCallingNow(ZvMatrix*, float) {
  if (isDisabled()) return;
  const f32* r = m_received.value;
  // Without the far corner flag both corners get the same shift, so a quad's picture moves without
  // changing size.
  _fnmAddUv(_pLeafStatus, m_layer, r[0], r[1], m_farCorner ? r[2] : r[0], m_farCorner ? r[3] : r[1]);
}

FNK_BIND_MOMENTUM_KIND(300, _fnmUvScrollByCameraDirection, GetId)
FNK_BIND_MOMENTUM_KIND(301, _fnmUvScrollNormal, GetId)
FNK_BIND_MOMENTUM_KIND(302, _fnmUvScrollSin, GetId)
FNK_BIND_MOMENTUM_KIND(303, _fnmUvSet, GetId)
