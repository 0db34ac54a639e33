#include "layout/modules/FnmPlace.h"

#include <cmath>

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
  const s64 angle = start == end ? start + i * 65536 / n : start + i * (end - start) / (n - 1);
  m_angle = static_cast<s32>(static_cast<u32>(angle));
}

void _fnmPlaceFanShaped::ExecCallingNow(ZvMatrix* m, float step) {
  if (isDisabled()) return;
  const f32 r = m_radius * step;
  if (m_offsetInPlane) {
    const f32 a = ZvAngleToRadian(m_angle);
    const f32 s = r * std::sin(a), c = r * std::cos(a);
    switch (m_axis) {
      case 0:
        ZvMatrixTranslateXYZ(m, 0.0f, s, c);
        break;
      case 1:
        ZvMatrixTranslateXYZ(m, s, 0.0f, c);
        break;
      case 2:
        ZvMatrixTranslateXYZ(m, c, s, 0.0f);
        break;
      default:
        break;  // no axis: the leaf stays where it is
    }
    return;
  }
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
    default:
      break;
  }
}

FNK_BIND_MOMENTUM_KIND(60, _fnmPlaceFanShaped, GetId)
