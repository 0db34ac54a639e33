#include "layout/modules/FnmCamera.h"

#include "engine/runtime/Camera.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"

namespace {

constexpr f32 kDegreesToRadians = 0.017453292f;

}  // namespace

QvCamera* _fnmCurrentCamera() { return g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr; }

namespace {

bool relativeWord(_fnkMomBase* module, bool* out) {
  const FnkMomParam p(module);
  if (p.count() < 1) return false;
  *out = p.s(0) != 0;
  return true;
}

}  // namespace

_fnmCameraPosition::_fnmCameraPosition(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  if (!relativeWord(this, &m_relative)) disable();
}

void _fnmCameraPosition::ExecCalling1st(ZvMatrix*, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (m_relative && camera != nullptr) camera->GetPosition(&m_captured);
}

void _fnmCameraPosition::ExecCallingNow(ZvMatrix* m, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr) return;
  KfVector eye{};
  if (m_relative) {
    ZvMatrixCalcPoint(&eye, m, &m_captured);
  } else {
    ZvMatrixGetTranslate(&eye, m);
  }
  camera->SetPosition(&eye);
}

_fnmCameraTarget::_fnmCameraTarget(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmApplyingBase(t, b, l) {
  if (!relativeWord(this, &m_relative)) disable();
}

void _fnmCameraTarget::ExecCallingNow(ZvMatrix* m, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr) return;
  KfVector target{};
  if (m_relative) {
    camera->GetTarget(&target);
    ZvMatrixCalcPoint(&target, m, nullptr);
  } else {
    ZvMatrixGetTranslate(&target, m);
  }
  camera->SetTarget(&target);
}

_fnmCameraRoll::_fnmCameraRoll(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmApplyingBase(t, b, l) {
  const FnkMomParam p(this);
  if (!requireWords(p, 1)) return;
  m_relative = p.s(0) != 0;
}

void _fnmCameraRoll::ExecCallingNow(ZvMatrix*, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr) return;
  const s32 base = m_relative ? camera->GetRoll() : 0;
  // The sum wraps at whole turns rather than overflowing.
  camera->SetRoll(static_cast<s32>(static_cast<u32>(base) + static_cast<u32>(_fnmAngleOfDegrees(m_received.value[0]))));
}

void _fnmScreenPerspective::ExecCallingNow(ZvMatrix*, float) {
  QvCamera* camera = _fnmCurrentCamera();
  if (isDisabled() || camera == nullptr || camera->_pCamera == nullptr) return;
  ov::_sCamera* engine = camera->_pCamera;
  engine->setPerspective(kDegreesToRadians * m_received.value[0], engine->fAspect, engine->fNear, engine->fFar);
}

FNK_BIND_MOMENTUM_KIND(450, _fnmCameraPosition, GetId)
FNK_BIND_MOMENTUM_KIND(451, _fnmCameraTarget, GetId)
FNK_BIND_MOMENTUM_KIND(452, _fnmCameraRoll, GetId)
FNK_BIND_MOMENTUM_KIND(550, _fnmScreenPerspective, GetId)
