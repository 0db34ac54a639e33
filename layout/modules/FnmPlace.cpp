/*
 * Moves each copy of a leaf to its own place: on a fan, on a line, or at an entry picked from a
 * stored list. Each constructor reads its parameter words, and ExecCalling1st then turns the
 * leaf's index into a stored angle, offset or matrix. The frame calls apply that stored result, so
 * ExecCalling1st has to run before them. The fan and the line change the leaf matrix in
 * ExecCallingNow; the list kind does so in Exec.
 */
#include "layout/modules/FnmPlace.h"

#include <cmath>

#include "engine/math/Random.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

_fnmPlaceFanShaped::_fnmPlaceFanShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 5)) return;
  m_axis = p.s(0);
  m_start = p.s(1);
  m_end = p.s(2);
  m_radius = p.f(3);
  m_offsetInPlane = p.u(4) == 0;
}

void _fnmPlaceFanShaped::ExecCalling1st(ZvMatrix*, float) {
  const s64 n = _pLeafStatus->_generation, i = _pLeafStatus->_index;
  // A single copy keeps the angle it has (0), not the start angle. The
  // products are taken wide: i × 65536 and a span across the whole range
  // of angles do not fit 32 bits; the angle wraps as a 32-bit one.
  if (n <= 1) return;
  const s64 start = m_start, end = m_end;
  // A full circle divides by n, because a copy at the end angle would land on copy 0: four copies
  // from 0 get 0, 16384, 32768 and 49152. An arc divides by n - 1 so that the last copy reaches
  // m_end: three copies from 0 to 32768 get 0, 16384 and 32768.
  const s64 angle = start == end ? start + i * 65536 / n : start + i * (end - start) / (n - 1);
  m_angle = static_cast<s32>(static_cast<u32>(angle));
}

void _fnmPlaceFanShaped::ExecCallingNow(ZvMatrix* m, float step) {
  if (isDisabled()) return;
  const f32 r = m_radius * step;
  if (m_offsetInPlane) {
    // This form moves the copy without turning it. With axis 1, radius 10, step 1 and angle 16384
    // (a quarter turn), s is 10 and c about 0, so the copy moves 10 along X.
    const f32 a = ZvAngleToRadian(m_angle);
    const f32 s = r * std::sin(a), c = r * std::cos(a);
    switch (m_axis) {
      case 0: ZvMatrixTranslateXYZ(m, 0.0f, s, c); break;
      case 1: ZvMatrixTranslateXYZ(m, s, 0.0f, c); break;
      case 2: ZvMatrixTranslateXYZ(m, c, s, 0.0f); break;
      default: break;  // no axis: the leaf stays where it is
    }
    return;
  }
  // The turn comes first, so the push runs along the turned axis. At step 0 the push is 0 but the
  // turn still applies.
  switch (m_axis) {
    case 0:
      ZvMatrixRotateX(m, m_angle);
      ZvMatrixTranslateZ(m, r);
      break;
    case 1:
      ZvMatrixRotateY(m, m_angle);
      ZvMatrixTranslateZ(m, r);
      break;
    case 2:
      ZvMatrixRotateZ(m, m_angle);
      ZvMatrixTranslateX(m, r);
      break;
    default: break;
  }
}

FNK_BIND_MOMENTUM_KIND(60, _fnmPlaceFanShaped, GetId)

_fnmPlaceLineShaped::_fnmPlaceLineShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 6)) return;
  m_start = {p.f(0), p.f(1), p.f(2), 0.0f};
  m_end = {p.f(3), p.f(4), p.f(5), 0.0f};
}

void _fnmPlaceLineShaped::ExecCalling1st(ZvMatrix*, float) {
  const u32 n = _pLeafStatus->_generation, i = _pLeafStatus->_index;
  if (n <= 1) {
    m_offset = {0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  // The early return keeps n - 1 above 0. With five copies, copy 2 gets t = 0.5, the midpoint.
  const f32 t = static_cast<f32>(i) / static_cast<f32>(n - 1);
  m_offset = {m_start.x * (1.0f - t) + m_end.x * t, m_start.y * (1.0f - t) + m_end.y * t,
              m_start.z * (1.0f - t) + m_end.z * t, 0.0f};
}

void _fnmPlaceLineShaped::ExecCallingNow(ZvMatrix* m, float) {
  if (isDisabled()) return;
  ZvMatrixTranslate(m, &m_offset);
}

FNK_BIND_MOMENTUM_KIND(61, _fnmPlaceLineShaped, GetId)

_fnmPlaceSelectLocation::_fnmPlaceSelectLocation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  ZvMatrixInit(&m_location);
  const FnkMomParam p(this);
  if (!requireWords(p, 2)) return;
  m_type = p.s(1);
  m_count = p.listCount(u32{0});
  if (m_count == 0) disable();
}

void _fnmPlaceSelectLocation::_SetRandomParam() {
  const u32 c = m_count, i = _pLeafStatus->_index;
  u32 k = 0;
  // The callers rule out an empty list, so c is never 0 in these remainders. With four entries,
  // type 0 gives leaf 6 entry 2.
  switch (m_type) {
    case 0: k = i % c; break;
    case 1: k = _fnkGetEasyRndInteger(static_cast<u32>(_fnmTruncS32(GetMyCounter())) + i) % c; break;
    case 2: k = _fnkGetEasyRndInteger(static_cast<u32>(_fnmTruncS32(GetBranchCounter())) + i) % c; break;
    case 3:
    case 4: k = ov::_sRandom::getRandMT_U32() % c; break;
    default: break;
  }
  m_picked = k;
  ZvMatrixInit(&m_location);
  // An entry the image cannot hold whole places as the identity.
  const u32* w = FnkMomParam(this).listData(u32{0}, k, kLocationWords);
  if (w == nullptr) return;
  // Scale is applied last to the matrix, so it affects the leaf but not the stored translation.
  ZvMatrixTranslateXYZ(&m_location, _fnmFloatWord(w, 0), _fnmFloatWord(w, 1), _fnmFloatWord(w, 2));
  ZvMatrixRotateXYZ(&m_location, _fnmAngleOfDegrees(_fnmFloatWord(w, 3)), _fnmAngleOfDegrees(_fnmFloatWord(w, 4)),
                    _fnmAngleOfDegrees(_fnmFloatWord(w, 5)));
  ZvMatrixScaleXYZ(&m_location, _fnmFloatWord(w, 6), _fnmFloatWord(w, 7), _fnmFloatWord(w, 8));
}

void _fnmPlaceSelectLocation::ExecCalling1st(ZvMatrix* m, float step) {
  // A seek clears the disabled flag; without locations there is still
  // nothing to pick from.
  if (isDisabled() || m_count == 0) return;
  _SetRandomParam();
  _fnmApplyingBase::ExecCalling1st(m, step);
}

void _fnmPlaceSelectLocation::ExecCallingNow(ZvMatrix*, float step) {
  if (isDisabled() || m_count == 0) return;
  // The flag is still clear on the first pass, which therefore keeps the pick made by
  // ExecCalling1st.
  if ((m_state & STATE_FIRST_FRAME) != 0 && m_type == 4 && step != 0.0f) _SetRandomParam();
  m_state |= STATE_FIRST_FRAME;
}

void _fnmPlaceSelectLocation::Exec(ZvMatrix* m, float) {
  if (isApplying()) ZvMatrixMul(m, &m_location, nullptr);
}

FNK_BIND_MOMENTUM_KIND(62, _fnmPlaceSelectLocation, GetId)
