#include "game/object/OsoSight.h"

#include "game/enemy/EnemyManager.h"
#include "game/object/ArrangeObject.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

bool TObjOsoGasbombe::s_bSightOn = true;
bool TObjOsoGasbombe::s_bGather = false;
ov::_sSerial::_sVector3d TObjOsoGasbombe::s_vGather = ov::_sSerial::_sVector3d::zero;
float TObjOsoGasbombe::s_fDamagePow = 300.0f;
float TObjOsoGasbombe::s_fDamageRadius = 100.0f;

TOsoBase::TOsoBase(int kind) : m_iKind(kind) {
  if (g_pOsoManager != nullptr) g_pOsoManager->entry(this);
}

TOsoBase::~TOsoBase() {
  if (g_pOsoManager != nullptr) g_pOsoManager->leave(this);
}

TObjOsoGasbombe::TObjOsoGasbombe(const char* model, float radius) {
  m_Core.m_fCollisionR = radius;
  m_Life.setHP(100.0f);
  m_Life.setEnemyPow(s_fDamagePow, s_fDamageRadius);
  m_Life.m_pMatrix = &m_Core.m_matWorld;
  g_standInLog.add(this, "TObjOsoGasbombe(%s, %g)", model != nullptr ? model : "null", radius);
}

TObjOsoGasbombe::~TObjOsoGasbombe() = default;

void TObjOsoGasbombe::calc() {
  if (!alivetimer()) return;
  stepObjectBody(*this, m_Core);
  m_mtxGas = m_Core.m_matWorld;
}

void TObjOsoGasbombe::setSightTimer(int timeUp, int warn) {
  if (timeUp < 0 || warn < 0) {
    g_dbgConsole.errPrintf("TObjOsoGasbombe::setSightTimer: negative count (%d, %d) refused\n", timeUp, warn);
    return;
  }
  m_iSightTimeUp = timeUp;
  m_iSightWarn = warn;
  m_fAliveTime = static_cast<float>(timeUp) / 60.0f + 5.0f;
}

void TObjOsoGasbombe::setGatherPosImpact(float out, float up, float radius) {
  s_bGather = false;
  TVrbObjModulePhysicsCoreTerminal::addVPos(out, s_vGather, radius);
  TVrbObjModulePhysicsCoreTerminal::addV({0, up, 0}, s_vGather, radius);
}

void TObjOsoGasbombe::shotDead(int player) {
  if (m_bBroken) return;
  m_bBroken = true;
  if (player < -1 || player > 1) {
    g_dbgConsole.errPrintf("TObjOsoGasbombe::shotDead: no player %d\n", player);
    player = -1;
  }
  m_iBreakPlayerID = player;
  m_Life.m_bDeath = true;
  if (m_pfnDeath != nullptr) m_pfnDeath(this);
  // The blast reaches the enemies around the bottle, as the life module's
  // death does.
  if (m_Life.m_fEnemyPow != 0.0f) {
    const ov::_sSerial::_sVector3d at = {m_mtxGas.m[0][3], m_mtxGas.m[1][3], m_mtxGas.m[2][3]};
    gEnemyManager_damageEnemy(m_Life.m_fEnemyPow, &at, m_Life.m_fEnemyPowRadius);
  }
  setTerminate(true);
}
