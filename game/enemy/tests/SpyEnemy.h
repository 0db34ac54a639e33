// A test species that writes every hook it receives into one log, in call
// order, so a test can read a frame or a reaction step by step. The log
// outlives the enemies (their destruction reaches hooks too).
//
//   spyLog().clear();
//   auto* e = new TSpyEnemy(3, at(0, 0, 0));
//   frame();                       // spyLog(): "ebProcessPrevFunc", ...
//
// It runs the container's frame. Sound items have the cue code 100 + item; the collision step's hook also
// notes the camera module's and the attack module's frame counters, so the
// log shows that their steps ran before it.
#pragma once

#include <string>
#include <vector>

#include "game/enemy/tests/TestEnemy.h"

namespace enemytest {

inline std::vector<std::string>& spyLog() {
  static std::vector<std::string> log;
  return log;
}

// Lines of the log that start with the prefix.
inline int spyCount(const std::string& prefix) {
  int n = 0;
  for (const std::string& line : spyLog()) n += line.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

class TSpyEnemy : public TTestEnemy {
 public:
  TSpyEnemy(int kind, const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option = nullptr)
      : TTestEnemy(kind, matrix, option) {
    m_bFrame = true;
    // Without ground below it would fall and, after a second, be ended: a
    // free enemy stays where it is put.
    m_Modules.m_MoveModule.m_bFree = true;
  }
  ~TSpyEnemy() override { ++s_iDestroyed; }

  static VRBEnemyBase* make(int kind, const ov::_sSerial::_sMatrix34& matrix, const VRBEnemyOptionData* option) {
    return takes(kind) ? new TSpyEnemy(kind, matrix, option) : nullptr;
  }
  static inline int s_iDestroyed = 0;

  void append_damage_func() override {
    note("append_damage_func camera " + std::to_string(m_Modules.m_CameraModule.m_iFrames) + " attack " +
         std::to_string(m_Modules.m_AttackModule.m_iAttackFrames));
  }
  void parseOptionDataFunc(const VRBEnemyOptionData* option) override {
    note(option == nullptr ? "parseOptionDataFunc null" : "parseOptionDataFunc");
  }
  void beginDeathFunc() override { note("beginDeathFunc"); }
  void decLifeFunc(float& damage) override { note("decLifeFunc " + std::to_string(static_cast<int>(damage))); }
  void setHitFunc() override { note("setHitFunc"); }
  void beginDamageFunc() override { note("beginDamageFunc"); }
  void beginToAttackFunc() override { note("beginToAttackFunc"); }
  void endToAttackFunc() override { note("endToAttackFunc"); }
  void beginAttackFunc() override { note("beginAttackFunc"); }
  void hitAttackFunc() override { note("hitAttackFunc"); }
  void endAttackFunc() override { note("endAttackFunc"); }
  void beginTerminateFunc() override { note("beginTerminateFunc " + std::to_string(m_iFrames)); }
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override {
    note("se " + std::to_string(static_cast<int>(item)));
    return 100 + item;
  }
  void ebProcessPrevFunc() override { note("ebProcessPrevFunc"); }
  void ebProcessAIFunc() override { note("ebProcessAIFunc"); }
  void ebProcessActionFunc() override { note("ebProcessActionFunc"); }
  void ebProcessSequenceFunc() override { note("ebProcessSequenceFunc"); }
  void ebProcessMotionFunc() override { note("ebProcessMotionFunc"); }
  void ebProcessMotion_postUpdateLocalMatrixFunc() override { note("ebProcessMotion_postUpdateLocalMatrixFunc"); }
  void ebProcessAnimOptionDataFunc(const SAnimOptionData*) override { note("ebProcessAnimOptionDataFunc"); }
  void ebProcessTransformPreFunc() override { note("ebProcessTransformPreFunc"); }
  void ebProcessTransformPostFunc() override { note("ebProcessTransformPostFunc"); }
  void shiftDiveFunc(bool under) override { note(under ? "shiftDiveFunc under" : "shiftDiveFunc above"); }
  void ebProcessPostFunc() override { note("ebProcessPostFunc"); }
  void ebSetDefaultSequenceFunc() override { note("ebSetDefaultSequenceFunc"); }
  void ebSetSequenceFunc(int&, int&) override { note("ebSetSequenceFunc"); }
  void ebSetActionFunc(int, int) override { note("ebSetActionFunc"); }
  void ebAnimLoopFunc() override { note("ebAnimLoopFunc"); }

 private:
  static void note(std::string line) { spyLog().push_back(std::move(line)); }
};

}  // namespace enemytest
