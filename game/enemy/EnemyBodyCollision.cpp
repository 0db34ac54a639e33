// The enemy's body for body-versus-body contact, following its model.
#include "engine/runtime/scene/Tree.h"
#include "game/collision/CollisionModule.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/EnemyModules.h"

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

// Null while the owner, its model or its modules are absent; each getter below then falls back to
// unscaled, unrotated values.
const Mat34* VRBEnemyBodyCollisionModule::modelMatrix() const {
  if (m_pOwner == nullptr || !m_pOwner->m_bModel || m_pOwner->m_pModules == nullptr) return nullptr;
  const ov::_sTree* tree = m_pOwner->m_pModules->m_SOModule.getTree(0);
  return tree != nullptr ? &tree->mtxBase : nullptr;
}

// The stored position is an offset in model space, so the body follows the model's rotation, scale
// and translation.
Vec3 VRBEnemyBodyCollisionModule::getPos() const {
  if (const Mat34* m = modelMatrix()) {
    return {m->m[0][0] * m_vecPos.x + m->m[0][1] * m_vecPos.y + m->m[0][2] * m_vecPos.z + m->m[0][3],
            m->m[1][0] * m_vecPos.x + m->m[1][1] * m_vecPos.y + m->m[1][2] * m_vecPos.z + m->m[1][3],
            m->m[2][0] * m_vecPos.x + m->m[2][1] * m_vecPos.y + m->m[2][2] * m_vecPos.z + m->m[2][3]};
  }
  const Vec3 at =
      m_pOwner != nullptr && m_pOwner->m_pModules != nullptr ? m_pOwner->m_pModules->m_MoveModule.m_vPos : Vec3::zero;
  // With no model the offset is added to the move module's position without being turned.
  return {at.x + m_vecPos.x, at.y + m_vecPos.y, at.z + m_vecPos.z};
}

f32 VRBEnemyBodyCollisionModule::getRadius() const {
  // Only spheres and capsules have a radius; other shapes report 0.
  if (m_iShape != SHAPE_SPHERE && m_iShape != SHAPE_CAPSULE) return 0.0f;
  const Mat34* m = modelMatrix();
  return m != nullptr ? m_fRadius * vrbGetMatrixScaleLength(*m) : m_fRadius;
}

// The segment is a direction, so the translation column is left out: moving the model does not
// change it, while turning or scaling does.
Vec3 VRBEnemyBodyCollisionModule::getDirSeg() const {
  const Mat34* m = modelMatrix();
  if (m == nullptr) return m_vecSeg;
  return {m->m[0][0] * m_vecSeg.x + m->m[0][1] * m_vecSeg.y + m->m[0][2] * m_vecSeg.z,
          m->m[1][0] * m_vecSeg.x + m->m[1][1] * m_vecSeg.y + m->m[1][2] * m_vecSeg.z,
          m->m[2][0] * m_vecSeg.x + m->m[2][1] * m_vecSeg.y + m->m[2][2] * m_vecSeg.z};
}
