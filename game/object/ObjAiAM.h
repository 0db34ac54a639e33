// The stage scripts' characters and props: TObjAiAM (a game object driven
// by AI modes, the base of the scripted characters TObjHumanType01,
// TObjHumanType02 and TObjInsectType01 that new_ObjAiAM builds). The
// animated prop TObjAnim (ObjAnim.h) and the gun TObjArms (ObjArms.h) are
// included here for the scripts that make them together.
//
// Each frame a character takes up a requested AI mode (requestAIMode) and
// counts the time in its mode; with the low-life death flag set, a life of
// 3 seconds or less (not endless) turns it to the death mode 2. Its body
// follows what setAttach binds it to while the owner lives, and its row's
// model stands where the body is, so its nodes go with it.
//
//   TObjAiAM* crew = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN01, TObjAiAM::eAiAMTYPE_SUB(1));
//   const int id = crew->setAttach(&jeep.m_mtxPos, jeep.m_iTaskID);
//   crew->m_eAIMode = TObjAiAM::AIMODE_ACT01;
//   _sSceneNode* wrist = crew->m_sceneObject.getSceneNode("j_wrist_R");
//
// new_ObjAiAM records its call and the object it made in the stand-in log
// (game/shell/util/StandInLog.h).
//
// Stand-in: what it leaves out. No animations, sequences or the kinds' mode
// behaviour (a mode is only stored), no tension-mass decorations.
//
// Main thread only.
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
  static constexpr float kAutoDeathLife = 3.0f;

  TObjAiAM();
  ~TObjAiAM() override;

  void calc() override;
  // The model, while s_bDrawAll and m_bDrawOn are set.
  void draw() override;
  // Binds the body to the matrix while the owner lives; returns the
  // object's task handle.
  virtual int setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId);
  virtual void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  // Stores the request; the next frame takes it up.
  void requestAIMode(AIMODE mode) { m_eAIModeRequest = mode; }
  virtual void beginDeathFunc() { m_eAIMode = AIMODE_DEATH; }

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
  int m_iAIStage = -1;         // the action step inside a mode
  int m_iArmsID = -1;          // task handle of the held TObjArms, -1 none


 protected:
  // The kind's row: type, sub-type, model and attach mode.
  void initKind(eAiAMTYPE type, eAiAMTYPE_SUB sub, const char* model, ATTACHMODE mode);

 private:
  void procAI();
};

class TObjHumanType01 : public TObjAiAM {
 public:
  explicit TObjHumanType01(eAiAMTYPE_SUB sub);
};

class TObjHumanType02 : public TObjAiAM {
 public:
  explicit TObjHumanType02(eAiAMTYPE_SUB sub);
};

class TObjInsectType01 : public TObjAiAM {
 public:
  explicit TObjInsectType01(eAiAMTYPE_SUB sub);
};

// A character of the kind (0 TObjHumanType01, 1 TObjHumanType02, 2
// TObjInsectType01) and table row 0-7. Null for another kind, a row out of
// range or no task manager; logged as "new_ObjAiAM(type, sub)".
TObjAiAM* new_ObjAiAM(TObjAiAM::eAiAMTYPE type, TObjAiAM::eAiAMTYPE_SUB sub);
