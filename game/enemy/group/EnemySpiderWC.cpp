#include "game/enemy/group/EnemySpiderWC.h"

#include <cmath>

#include "game/enemy/EnemyBase.h"
#include "game/presentation/CameraManager.h"

float get_to_camera_angleY(const ov::_sSerial::_sVector3d& p, int /*n*/) {
  const acpCamera* camera = VRBEnemyBase::getCamera(2);
  const float cx = camera != nullptr ? camera->m_mtxViewInv.m[0][3] : 0.0f;
  const float cz = camera != nullptr ? camera->m_mtxViewInv.m[2][3] : 0.0f;
  return std::atan2(cx - p.x, cz - p.z);
}
