#include "layout/modules/FnmCamera.h"

#include "engine/runtime/Camera.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"

namespace {

constexpr f32 kDegreesToRadians = 0.017453292f;

}  // namespace

QvCamera* _fnmCurrentCamera() { return g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr; }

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

FNK_BIND_MOMENTUM_KIND(452, _fnmCameraRoll, GetId)
FNK_BIND_MOMENTUM_KIND(550, _fnmScreenPerspective, GetId)
