// A species for tests: no model, built in the order every species follows
// (enemy base and its init, task part, collision module, module container,
// the container's init, then the species initialisation: collision module,
// kind, its sphere, position, camera priority, calc and draw attached), of a
// kind the test picks. Other rooms' tests include it to put enemies into
// play. Its shot-collision sphere (radius kSphereRadius, type ENEMY) sits
// on m_mtxWorld, which follows the move module's position each frame.
//
//   vrbSetSpeciesMaker(TTestEnemy::make);   // spiders and bosses by kind are test enemies
//   auto* e = new TTestEnemy(3, matrix);     // or directly, in a task manager
//
// Its calc counts its frames and, with m_bFrame set, runs the container's
// frame (hooks empty: damage, death, termination); left clear, pending
// damage stays where a test put it. Its draw is the container's draw.
// Construct it while a game task manager is current; it dies with that
// manager, when its task ends (end()) or when its life module ends it.
//
// EnemyPlay is a play's enemy side for tests of other rooms: a game task
// manager of its own with the enemy manager in it, and live test enemies
// in the number the test sets.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemyModules.h"
#include "game/shell/TaskSystem.h"

namespace enemytest {

class TTestEnemy : public VRBEnemyBase, public _acpTask<TTestEnemy> {
 public:
  TTestEnemy(int kind, const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option = nullptr)
      : VRBEnemyBase(), _acpTask<TTestEnemy>(), m_Collision(initBase()), m_Modules(this) {
    m_Modules.init();
    init(kind, matrix, option);
  }

  // The kinds the tests' species maker takes: the spiders and the bosses
  // (13 to 24 and 30) but the frog boss (21) and the mantis boss (23); the
  // others, the plant's parts among them, get their own species.
  static bool takes(int kind) { return ((kind >= 13 && kind <= 24) || kind == 30) && kind != 21 && kind != 23; }
  // The species maker asked first by the enemy manager's creation by kind
  // (SpeciesStandIn.h): a test enemy of the kinds it takes, null for others.
  static VRBEnemyBase* make(int kind, const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option) {
    return takes(kind) ? new TTestEnemy(kind, matrix, option) : nullptr;
  }

  static constexpr float kSphereRadius = 5.0f;
  static constexpr s32 kSphereType = 0x400;

  void calc() {
    ++m_iFrames;
    if (!m_bFrame) return;
    const ov::_sSerial::_sVector3d& p = m_Modules.m_MoveModule.m_vPos;
    m_mtxWorld.m[0][3] = p.x;
    m_mtxWorld.m[1][3] = p.y;
    m_mtxWorld.m[2][3] = p.z;
    m_Modules.calc();
  }
  // Ends the carrying task (at once outside its own procedures).
  void end() { static_cast<ov::_sTask*>(this)->terminate(); }
  void draw() { m_Modules.draw(); }

  // The life module's life (0: dead).
  void setLife(float life) { m_Modules.m_LifeModule.m_fLife = life; }
  float getLife() const { return m_Modules.m_LifeModule.m_fLife; }

  VRBEnemyCollisionNoModelModule m_Collision;
  VRBEnemyModules m_Modules;
  ov::_sSerial::_sMatrix34 m_mtxWorld = ov::_sSerial::_sMatrix34::unit;
  int m_iFrames = 0;
  bool m_bFrame = false;  // calc runs the container's frame

 private:
  VRBEnemyBase* initBase() {
    m_pModules = nullptr;
    VRBEnemyBase::init();
    return this;
  }
  void init(int kind, const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option) {
    m_Modules.setColliModPtr(&m_Collision);
    m_Modules.initCharacter(kind);
    m_Collision.init({kSphereRadius, kSphereType});
    m_mtxWorld = matrix;
    m_Collision.initMatrixPtr(&m_mtxWorld, 0);
    m_Modules.m_MoveModule.m_vPos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
    m_Modules.m_CameraModule.resetPriority();
    parseOptionData(option);
    initMenu();
    attachProc(_acpTaskManager::LEVEL_CALC, &TTestEnemy::calc);
    attachProc(_acpTaskManager::LEVEL_DRAW, &TTestEnemy::draw);
  }
};

class EnemyPlay {
 public:
  EnemyPlay() {
    m_tasks.initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    new_EnemyManager();
  }
  ~EnemyPlay() { delete_EnemyManager(); }
  EnemyPlay(const EnemyPlay&) = delete;
  EnemyPlay& operator=(const EnemyPlay&) = delete;

  // n live enemies of kind 3: new ones made, the newest ended.
  void setAlive(int n) {
    while (static_cast<int>(m_live.size()) < n) m_live.push_back(new TTestEnemy(3, ov::_sSerial::_sMatrix34::unit));
    while (static_cast<int>(m_live.size()) > n) {
      m_live.back()->end();
      m_live.pop_back();
    }
  }
  void frame() { m_tasks.execute(); }

 private:
  _acpTaskManager m_tasks;
  std::vector<TTestEnemy*> m_live;
};

}  // namespace enemytest
