/*
 * Creates the AI characters and runs the part of their frame that is common to the kinds.
 * new_ObjAiAM checks the character table and then builds the kind, whose own procAI and procModule
 * calc reaches through virtual calls. calc runs them in that order, so the body moves by the mode
 * just chosen. The debug spawner uses the same factory and then adds a decoration to the
 * passenger's hands.
 */
#include "game/object/ObjAiAM.h"

#include <cstdio>

#include "game/object/ObjAiAMCharacterData.h"
#include "game/object/ObjTensionalMass.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

TObjAiAM::TObjAiAM() { setDefaults(); }

TObjAiAM::~TObjAiAM() = default;

void TObjAiAM::setDefaults() {
  m_eType = eAiAMTYPE_NONE;
  m_eSubType = eAiAMTYPE_SUB_NONE;
  m_eAIMode = m_eAIModeSeen = m_eAIModePrev = AIMODE_START;
  m_eAIModeRequest = 0;
  m_bAIModeChanged = true;
  m_fAIModeTime = 0.0f;
  m_bAutoDeath = true;
  m_iAIStage = -1;
  m_iArmsID = -1;
  m_eAttachMode = ATTACHMODE_LIFE;
  // The id is the task handle, so a repeated init gives the same id and name.
  m_iID = static_cast<int>(ulHandle);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjAiAM::init() { setDefaults(); }

void TObjAiAM::calc() {
  if (!alivetimer()) return;
  procAI();
  procModule();
  // Copied after procModule, which steps the body, so the flag is this frame's.
  m_bAttachLost = m_core.m_bAttachLost;
  procAutoCamTarget(kAutoCamWeightActive);
}

void TObjAiAM::draw() {
  if (s_bDrawAll && m_bDrawOn) m_sceneObject.draw();
}

void TObjAiAM::procAI() {
  // The mode check keeps the death from starting again on each frame after it began.
  if (m_bAutoDeath && m_fAliveTime != kEndless && m_fAliveTime <= kAutoDeathLife && m_eAIMode != AIMODE_DEATH) {
    beginDeathFunc();
  }
}

int TObjAiAM::setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId) {
  m_core.setAttach(matrix, ownerId);
  return m_iID;
}

TObjAiAM* new_ObjAiAM(TObjAiAM::eAiAMTYPE type, TObjAiAM::eAiAMTYPE_SUB sub) {
  TObjAiAM* made = nullptr;
  const SAiAMCharacterData* row = getAiAMCharacterData(type, sub);
  if (row == nullptr || row->model == nullptr) {
    g_dbgConsole.errPrintf("new_ObjAiAM: no character of type %d, sub-type %d\n", type, sub);
  } else if (TObjBase::canCreate("new_ObjAiAM")) {
    switch (type) {
      case TObjAiAM::eAiAMTYPE_HUMAN01: made = new TObjHumanType01(sub); break;
      case TObjAiAM::eAiAMTYPE_HUMAN02: made = new TObjHumanType02(sub); break;
      default: made = new TObjInsectType01(sub); break;
    }
    new_ObjTensionalMassSerch(made->m_sceneObject.getTree(0), made->m_iID);
  }
  g_standInLog.add(made, "new_ObjAiAM(%d, %d)", type, sub);
  return made;
}

TObjAiAM* new_ObjAiAM(void*) {
  TObjAiAM* passenger = new_ObjAiAM(TObjAiAM::eAiAMTYPE_HUMAN02, TObjAiAM::eAiAMTYPE_SUB(4));
  if (passenger == nullptr) return nullptr;
  passenger->m_fAliveTime = TObjBase::kEndless;
  ov::_sTree* tree = passenger->m_sceneObject.getTree(0);
  if (tree == nullptr) return passenger;
  TObjTensionalMass* hands = nullptr;
  for (const char* bone : {"j_finger_e1_L", "j_finger_e1_R", "j_elbow2_L"}) {
    const ov::_sNode* node = tree->getNodeByName(bone);
    ov::_sSerial::_sMatrix34* m = node != nullptr ? tree->getNodeWorldMatrix(node->ulNodeIndex) : nullptr;
    // A missing bone just loses its attachment. The decoration is made at the first bone found, so
    // none is built when all three are missing.
    if (m == nullptr) continue;
    if (hands == nullptr) {
      // With no room for another task the passenger is still returned, without the decoration.
      if (!TObjBase::canCreate("new_ObjAiAM")) break;
      hands = new TObjTensionalMass;
      hands->m_fAliveTime = TObjBase::kEndless;
    }
    TVrbObjModulePhysicsCoreTerminal::add(hands->addAttach(m, m, passenger->m_iID, tree), passenger->m_iID);
  }
  return passenger;
}
