// The spider's motion hook: the body aligned to the ground under it.
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/group/EnemySpider.h"

void TEnemySpiderBase::ebProcessMotionFunc() {
  if (m_Modules.m_LifeModule.m_fLife <= 0.0f) return;
  const VRBEnemyMoveModule& move = m_Modules.m_MoveModule;
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  ov::_sTree* body = so.getTree(0);
  if (move.m_bOnGround && body != nullptr && m_Modules.m_pCheckModule != nullptr) {
    // A sum along the front keeps last frame's matrix (the alignment says
    // so and leaves it).
    vrbAlignToSurface(kAlign, {move.m_vPos, so.getVecFront(), so.getVecUp(), move.m_GroundHit.nrm},
                      *m_Modules.m_pCheckModule, &body->mtxBase);
  }
  esbProcessMotionFunc();
}
