// A boss species for tests: on the sample's fixture model (kind of the
// test's choice, the sample's animations, sequences and chest box), its
// hooks writing to a log, and three weak points for it (kRows), placed
// where its matrix puts it. Construct it while a game task manager is current
// and the species' bank is open. Header only.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/shell/TaskSystem.h"

namespace enemytest {

class TTestBoss : public VRBEnemyBossBase, public _acpTask<TTestBoss> {
 public:
  TTestBoss(int kind, const ov::_sSerial::_sMatrix34& matrix) : m_Collision(this), m_Modules(this) {
    m_Modules.setColliModPtr(&m_Collision);
    m_Modules.initCharacter(kind);
    VRBEnemySOModule& so = m_Modules.m_SOModule;
    so.initSceneObject(EnemySampleData.model, EnemySampleData.animationCount, EnemySampleData.animations);
    so.initSequence(static_cast<u32>(EnemySampleData.sequenceCount), EnemySampleData.sequences);
    so.setWorldMatrix(&matrix);
    m_Modules.m_MoveModule.m_vPos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
    m_Modules.m_MoveModule.m_bFree = true;
    m_Collision.init(static_cast<u32>(EnemySampleData.collisionCount), EnemySampleData.collisions, true);
    attachProc(_acpTaskManager::LEVEL_CALC, &TTestBoss::calc);
    attachProc(_acpTaskManager::LEVEL_DRAW, &TTestBoss::draw);
  }
  void calc() { m_Modules.calc(); }
  void draw() { m_Modules.draw(); }
  void end() { static_cast<ov::_sTask*>(this)->terminate(); }
  VRBEnemySightModule& sights() { return m_Modules.m_SightModule; }
  VRBEnemyPhaseModule& phases() { return m_Modules.m_PhaseModule; }
  VRBEnemyLifeMeterModule& meter() { return m_Modules.m_LifeMeterModule; }
  float& life() { return m_Modules.m_LifeModule.m_fLife; }

  void beginSightTimeUpFunc() override { note("beginSightTimeUpFunc"); }
  void hitSightFunc() override {
    note("hitSightFunc");
    m_iHitBits = m_Collision.m_iHitFlags;
  }
  void calcSightFunc() override { note("calcSightFunc"); }
  void calcPhaseFunc() override { note("calcPhaseFunc"); }
  void initPhaseFunc(int n) override { note("initPhaseFunc", n); }
  void initSubPhaseFunc(int n) override { note("initSubPhaseFunc", n); }
  void terminatePhaseFunc(int n) override { note("terminatePhaseFunc", n); }
  void terminateSubPhaseFunc(int n) override { note("terminateSubPhaseFunc", n); }
  void beginEventFunc() override { note("beginEventFunc"); }
  void endEventFunc() override { note("endEventFunc"); }
  void append_damage_func() override { note("append_damage_func"); }
  void setHitFunc() override {
    note("setHitFunc");
    m_iSetHitBits = m_Collision.m_iHitFlags;
  }
  // The log without the per-frame entries.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& s : m_log) {
      if (s != "calcSightFunc" && s != "calcPhaseFunc" && s != "append_damage_func") out.push_back(s);
    }
    return out;
  }

  // Declared before the modules: the container's construction calls hooks.
  std::vector<std::string> m_log;
  s32 m_iHitBits = -1;     // the hit kind bits hitSightFunc saw last
  s32 m_iSetHitBits = -1;  // and setHitFunc
  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;

 private:
  void note(const char* what) { m_log.emplace_back(what); }
  void note(const char* what, int n) { m_log.push_back(std::string(what) + " " + std::to_string(n)); }
};

// The three weak points: a normal one on the chest, a large one on the
// pelvis and a small one on the model's root, each 0.4 across, 1 nearer
// the camera than its joint and raised by its offset (the sample's wait
// animation holds its joints near the root): 1.5, 1 and 0 above the boss.
inline const VRBEnemySightModule::SSightData kRows[3] = {
    // joint      offset        radius  camera value, kind  type
    {"j_chest", {0, 1.5f, 1}, 0.4f, 0, 3, VRBEnemySightModule::TYPE_NORMAL},
    {"j_pelvis", {0, 1, 1}, 0.4f, 0, 3, VRBEnemySightModule::TYPE_LARGE},
    {"offset", {0, 0, 1}, 0.4f, 0, 3, VRBEnemySightModule::TYPE_SMALL},
};

}  // namespace enemytest
