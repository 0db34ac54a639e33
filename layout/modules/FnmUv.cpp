#include "layout/modules/FnmUv.h"

#include <cmath>

#include "layout/render/QvObject3D.h"

namespace {

constexpr u32 kTextureLeafKind = 8;  // the leaf kind of a textured quad

}  // namespace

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
  for (u32 c = 0; c < N; ++c) m_value[c] = std::fmod(m_speed[c] * t, 1.0f);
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
  _fnmAddUv(_pLeafStatus, m_layer, r[0], r[1], m_farCorner ? r[2] : r[0], m_farCorner ? r[3] : r[1]);
}

FNK_BIND_MOMENTUM_KIND(301, _fnmUvScrollNormal, GetId)
FNK_BIND_MOMENTUM_KIND(302, _fnmUvScrollSin, GetId)
FNK_BIND_MOMENTUM_KIND(303, _fnmUvSet, GetId)
