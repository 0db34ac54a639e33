// The arena's test species: a boss on the framework's boss base with two
// phases. Phase 0 is one event: three weak-point sights on named joints
// (chest, head, pelvis) and a three-step attack (30, 30 and 121 frames at
// speed 1). Breaking every sight wins the event and requests phase 1; the
// sights' time-up loses it. Damage outside the sights is cut to a token.
// Phase 1 waits.
//
// Its tables are the species' own; SpeciesTables.h derives its fixture
// model and animations from them (kArenaTables). Its option hook records
// every option entry whose frame the last animation update crossed
// (VRBEnemySOModule::isCurrentFrame), as species read their entries.
//
// Construct it while a game task manager is current and the arena's files
// are in the bank (ArenaRig). Header only.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Matrix.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/tests/SpeciesTables.h"
#include "game/shell/TaskSystem.h"

namespace enemytest {

namespace arena {

inline constexpr const char* kModel = "em_arena.efo";
inline constexpr int kSightTime = 300;
inline constexpr float kLife = 1000.0f;
inline constexpr float kToken = 1.0f;  // what a shot outside the sights takes

// joint      offset   radius  camera value, kind  type
inline const VRBEnemySightModule::SSightData kSights[3] = {
    {"j_chest", {0, 0, 1}, 0.4f, 0, 3, VRBEnemySightModule::TYPE_NORMAL},
    {"j_head", {0, 0, 1}, 0.4f, 0, 3, VRBEnemySightModule::TYPE_NORMAL},
    {"j_pelvis", {0, 0, 1}, 0.4f, 0, 3, VRBEnemySightModule::TYPE_LARGE},
};

// {animation file, mirrored}
inline const VRBEnemySOModule::SAnimationTable kAnimations[4] = {
    {"em_arena_wait.ixo", {0}},      // 0
    {"em_arena_attack_a.ixo", {0}},  // 1
    {"em_arena_attack_b.ixo", {0}},  // 2
    {"em_arena_attack_c.ixo", {0}},  // 3
};

inline const std::vector<VRBEnemyCollisionModelModule::SDataTable>& collisions() {
  static const std::vector<VRBEnemyCollisionModelModule::SDataTable> rows = {{"arena/col_arena_body.pvo", "j_chest"}};
  return rows;
}

// The option commands the hook records.
enum : s32 { OPT_FIRST = 1, OPT_TWIN_A = 2, OPT_TWIN_B = 3, OPT_LOOP = 4, OPT_LAST = 5 };

// Step 1: an entry at frame 0 and two at frame 5, in table order; step 3:
// one on its last frame. The wait loop: an entry at frame 0, met again at
// every wrap.
inline const SAnimOptionData kStep1Options[3] = {
    {0.0f, OPT_FIRST, {0}}, {5.0f, OPT_TWIN_A, {0}}, {5.0f, OPT_TWIN_B, {0}}};
inline const SAnimOptionData kStep3Options[1] = {{120.0f, OPT_LAST, {0}}};
inline const SAnimOptionData kWaitOptions[1] = {{0.0f, OPT_LOOP, {0}}};
inline const SAnimOptionDataSet kStep1Set = {3, kStep1Options};
inline const SAnimOptionDataSet kStep3Set = {1, kStep3Options};
inline const SAnimOptionDataSet kWaitSet = {1, kWaitOptions};

// {row, speed, blend, options, loop}
inline const SSequenceAnim kWaitSteps[1] = {{0, 1.0f, 0, &kWaitSet, {1}}};
inline const SSequenceAnim kAttackSteps[3] = {
    {1, 1.0f, 0, &kStep1Set, {0}}, {2, 1.0f, 0, nullptr, {0}}, {3, 1.0f, 0, &kStep3Set, {0}}};
inline const SSequence kWait = {VRB_SEQ_CATEGORY_NORMAL, 0, 1, kWaitSteps};
inline const SSequence kAttack = {VRB_SEQ_CATEGORY_ATTACK, vrbSequenceCategoryPriority(VRB_SEQ_CATEGORY_ATTACK), 3,
                                  kAttackSteps};
inline const SSequence* const kSequences[2] = {&kWait, &kAttack};
enum : int { SEQ_WAIT = 0, SEQ_ATTACK = 1 };

// The fixture rows follow from the tables above.
inline SpeciesTables tables() {
  SpeciesTables t;
  t.model = kModel;
  for (const auto& row : kSights) t.joints.emplace_back(row.joint);
  for (const auto& row : collisions()) t.joints.emplace_back(row.m_pJointName);
  t.animations = {
      {kAnimations[0].file, 60}, {kAnimations[1].file, 30}, {kAnimations[2].file, 30}, {kAnimations[3].file, 121}};
  return t;
}

}  // namespace arena

class TArenaBoss : public VRBEnemyBossBase, public _acpTask<TArenaBoss> {
 public:
  struct Crossing {
    int step;   // the attack step (or -1 in the wait loop)
    int frame;  // frames in that step
    s32 command;
  };

  TArenaBoss(int kind, const ov::_sSerial::_sMatrix34& matrix) : m_Collision(this), m_Modules(this) {
    m_Modules.setColliModPtr(&m_Collision);
    m_Modules.initCharacter(kind);
    VRBEnemySOModule& so = m_Modules.m_SOModule;
    so.initSceneObject(arena::kModel, 4, arena::kAnimations);
    so.initSequence(2, arena::kSequences);
    so.setWorldMatrix(&matrix);
    m_Modules.m_MoveModule.m_vPos = {matrix.m[0][3], matrix.m[1][3], matrix.m[2][3]};
    m_Modules.m_MoveModule.m_bFree = true;
    m_Collision.init(static_cast<u32>(arena::collisions().size()), arena::collisions().data(), true);
    m_Modules.m_LifeModule.setLifeMax(arena::kLife);
    attachProc(_acpTaskManager::LEVEL_CALC, &TArenaBoss::calc);
    attachProc(_acpTaskManager::LEVEL_DRAW, &TArenaBoss::draw);
  }
  void calc() { m_Modules.calc(); }
  void draw() { m_Modules.draw(); }
  void end() { static_cast<ov::_sTask*>(this)->terminate(); }

  VRBEnemySightModule& sights() { return m_Modules.m_SightModule; }
  VRBEnemyPhaseModule& phases() { return m_Modules.m_PhaseModule; }
  VRBEnemySOModule& so() { return m_Modules.m_SOModule; }
  float life() const { return m_Modules.m_LifeModule.m_fLife; }

  void calcPhaseFunc() override {
    if (phases().getPhase() < 0) phases().setPhaseRequest(0);
  }
  void initPhaseFunc(int phase) override {
    if (phase == 0) {
      phases().beginEvent(0);
      sights().initSight(3, arena::kSights, arena::kSightTime);
      so().requestSequence(arena::SEQ_ATTACK, -1);
    } else if (phase == 1) {
      so().requestSequence(arena::SEQ_WAIT, -1);
    }
  }
  void hitSightFunc() override {
    if (sights().getValidNumber() == 0 && phases().isInEvent()) {
      phases().setEventResult(true);
      phases().endEvent();
      phases().setPhaseRequest(1);
    }
  }
  void beginSightTimeUpFunc() override {
    if (!phases().isInEvent()) return;
    phases().setEventResult(false);
    phases().endEvent();
  }
  void endEventFunc() override { m_results.push_back(phases().getEventResult()); }
  void decLifeFunc(float& damage) override {
    if (damage > arena::kToken && !sights().isLastDamageInSight()) damage = arena::kToken;
  }
  void ebProcessAnimOptionDataFunc(const SAnimOptionData* o) override {
    if (o == nullptr || !so().isCurrentFrame(o->frame)) return;
    const bool attack = so().getCurrentSequence() == arena::SEQ_ATTACK;
    m_crossings.push_back({attack ? so().getCurrentSequenceAnimation() : -1, so().getFramesInStep(), o->command});
  }

  std::vector<Crossing> m_crossings;
  std::vector<bool> m_results;  // each ended event's result
  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;
};

}  // namespace enemytest
