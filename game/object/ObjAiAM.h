// The stage scripts' characters: TObjAiAM, a game object driven by AI modes
// with a physics body and a scene-object sequencer, and the three scripted
// kinds built on it, TObjHumanType01 (crew members and guides),
// TObjHumanType02 (the allied jeep's passengers) and TObjInsectType01 (a
// spider that drops from above). The animated prop TObjAnim (ObjAnim.h) and
// the gun TObjArms (ObjArms.h) are included here for the scripts that make
// them together.
//
//   TObjAiAM* crew = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(1));
//   const int id = crew->setAttach(&jeep.m_mtxPos, jeep.m_iTaskID);
//   crew->m_fAliveTime = 20.0f;
//   crew->m_eAIMode = TObjAiAM::AIMODE_ACT03;        // entered on its first frame
//   crew->requestAIMode(TObjAiAM::AIMODE_ACT04);     // or taken on its next one
//
// Each frame (calc): the alive check, procAI (with the auto-death: a life of
// 3 s or less, not endless, starts the death mode 2 while m_bAutoDeath is
// set; a request set in the same step overrides it; the time in mode; the
// kind's mode procedure), procModule (the body, the model placed on it, a
// frame of the sequencer, the "offset" bone's motion handed to the body),
// the attach-lost flag and the camera target (weight 20).
//
// The modes 0 to 11 per kind are in ObjAiAMCharacter.cpp; modes above 11 do
// nothing. A model without "j_chest" or "j_head" keeps the body's position
// for its off-screen tests (one console line on entering such a mode); a
// model the banks do not give plays nothing and its sequences never loop.
//
// new_ObjAiAM records its call and the object it made in the stand-in log
// (game/shell/util/StandInLog.h) for the scripts' tests.
//
// Stand-in: what it leaves out. The debug spawner new_ObjAiAM(void*) makes
// the passenger and its hands' decoration without the hair chain, earrings,
// mushroom prop and antenna chains on its head.
//
// Main thread only; construct only while TObjBase::canCreate holds.
#pragma once

#include "game/object/ObjAnim.h"
#include "game/object/ObjArms.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjSceneObject.h"

class TObjAiAM : public TObjBase, public TObjKindCount<TObjAiAM> {
 public:
  enum eAiAMTYPE : int {
    eAiAMTYPE_HUMAN01 = 0,
    eAiAMTYPE_HUMAN02 = 1,
    eAiAMTYPE_INSECT01 = 2,
    eAiAMTYPE_NONE = 3,
  };
  // Row of the kind's character table, 0-7; 8 none.
  enum eAiAMTYPE_SUB : int { eAiAMTYPE_SUB_NONE = 8 };
  enum AIMODE : int {
    AIMODE_NONE = 0,
    AIMODE_START = 1,  // the mode after construction
    AIMODE_DEATH = 2,
    AIMODE_ACT01 = 4,  // 4-11: the act modes 1-8
    AIMODE_ACT02 = 5,
    AIMODE_ACT03 = 6,
    AIMODE_ACT04 = 7,
    AIMODE_ACT05 = 8,
    AIMODE_ACT06 = 9,
    AIMODE_ACT07 = 10,
    AIMODE_ACT08 = 11,
  };
  static constexpr int kModeCount = 12;  // 0-11; above: nothing
  static constexpr float kAutoDeathLife = 3.0f;
  static constexpr float kModeStep = 0.016666668f;  // seconds of mode time per AI step

  // The defaults, attach mode 2, the id and its name; counted.
  TObjAiAM();
  ~TObjAiAM() override;

  // Alive check, procAI, procModule, the attach-lost flag, the camera target.
  void calc() override;
  // The model, while s_bDrawAll and m_bDrawOn are set.
  void draw() override;
  // The defaults again (not the counters), attach mode 2, the id and name.
  virtual void init();
  virtual void finish() {}
  virtual void beginDeathFunc() {}
  // The auto-death; the kinds run it first in their own.
  virtual void procAI();
  virtual void procModule() {}
  // Binds the body to the matrix while the owner lives; returns the
  // object's task handle.
  virtual int setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId);
  virtual void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  // Stores the request; the next AI step takes it up.
  void requestAIMode(AIMODE mode) { m_eAIModeRequest = mode; }

  eAiAMTYPE m_eType = eAiAMTYPE_NONE;
  eAiAMTYPE_SUB m_eSubType = eAiAMTYPE_SUB_NONE;
  VrbObjModulePhysicsCore m_core;
  VrbObjModuleSceneObject m_sceneObject;
  int m_eAIMode = AIMODE_START;  // written directly by the scripts
  int m_eAIModeSeen = AIMODE_START;
  int m_eAIModePrev = AIMODE_START;
  int m_eAIModeRequest = 0;  // 0: none
  bool m_bAIModeChanged = true;
  float m_fAIModeTime = 0.0f;  // seconds in the current mode
  bool m_bAutoDeath = true;    // the low-life death flag
  int m_iAIStage = -1;         // the action step inside a mode; owners may advance it
  int m_iArmsID = -1;          // task handle of the held TObjArms, -1 none

  // Characters ever built (alive: s_iCount) and the last death voice played
  // by any kind (1-3; 0 none yet).
  static inline int& s_iCountSum = TObjKindCount<TObjAiAM>::s_iCountTotal;
  static inline int s_iVoice = 0;

 private:
  void setDefaults();
};

// The behaviour the three kinds share, driven by their kind's rows (the
// character table, the attached modes, the mode table and the body's
// set-up). It adds no fields: the rows are found by m_eType.
class TObjAiAMCharacter : public TObjAiAM {
 public:
  using TObjAiAM::init;
  // The row's type, sub-type and model; the body; the sequencer with the
  // row's tables playing sequence 0; mode 1; the kind's attach mode.
  void init(eAiAMTYPE type, eAiAMTYPE_SUB sub);
  void finish() override {}
  // Mode 2 at once.
  void beginDeathFunc() override { m_eAIMode = AIMODE_DEATH; }
  // The auto-death, the request, the time in mode, the mode's procedure.
  void procAI() override;
  // The body, the model placed on it, the sequencer, procModuleSoAdjust.
  void procModule() override;
  // The "offset" bone's motion: into the attach offset in an attached mode;
  // the free body follows it in sequence 2.
  void procModuleSoAdjust();
  void procAIModeNormal() {}
  void procAIModeControll() {}
  void funcAiModeJustChange() {}
  void initDecoration() {}

  // Mode procedures, named by what they do; the mode tables pick them.
  void procAct();
  void procWaveAndGo();
  void procFall();
  void procThrownOff();
  void procStandAndLeave();
  void procDrop();
  void procAIModeDeath();

 protected:
  TObjAiAMCharacter() = default;
};

class TObjHumanType01 : public TObjAiAMCharacter {
 public:
  explicit TObjHumanType01(eAiAMTYPE_SUB sub) { init(sub); }
  using TObjAiAMCharacter::init;
  void init(eAiAMTYPE_SUB sub) { init(eAiAMTYPE_HUMAN01, sub); }
};

class TObjHumanType02 : public TObjAiAMCharacter {
 public:
  explicit TObjHumanType02(eAiAMTYPE_SUB sub) { init(sub); }
  using TObjAiAMCharacter::init;
  void init(eAiAMTYPE_SUB sub) { init(eAiAMTYPE_HUMAN02, sub); }
};

class TObjInsectType01 : public TObjAiAMCharacter {
 public:
  explicit TObjInsectType01(eAiAMTYPE_SUB sub) { init(sub); }
  using TObjAiAMCharacter::init;
  void init(eAiAMTYPE_SUB sub) { init(eAiAMTYPE_INSECT01, sub); }
};

// A character of the kind (0 TObjHumanType01, 1 TObjHumanType02, 2
// TObjInsectType01) and row, with the tension-mass decorations its model's
// bones ask for. Null, with a console line and no decorations, for another
// kind, an empty row (rows 6 and 7 of kinds 1 and 2) or a row out of range;
// null when there is no task manager. Logged as "new_ObjAiAM(type, sub)".
TObjAiAM* new_ObjAiAM(TObjAiAM::eAiAMTYPE type, TObjAiAM::eAiAMTYPE_SUB sub);
// The debug spawner: a jeep passenger (kind 1, row 4) with a tension-mass
// decoration on its fingers and elbow registered with the separation
// terminal; endless.
TObjAiAM* new_ObjAiAM(void*);
