#include "game/object/ObjAiAM.h"

#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

namespace {

constexpr int kRows = 8;

// The models of each kind's character table by row; null: an empty row.
constexpr const char* kHuman01Models[kRows] = {
    "si_crew_01_easy.efo", "si_crew_02.efo", "si_crew_02.efo", "si_crew_01.efo",
    "si_crew_01.efo",      "si_crew_01.efo", "si_guide.efo",   "si_guide.efo",
};
constexpr const char* kHuman02Models[kRows] = {
    "si_sorn_easy.efo",
    "si_ulf_easy.efo",
    "si_bram_easy.efo",
    "si_crew_01.efo",
    "si_calder.efo",
    "si_pessa.efo",
    nullptr,
    nullptr,
};
constexpr const char* kInsect01Models[kRows] = {
    "tt_spider_a.efo", "tt_spider_a.efo", "tt_spider_a.efo", "tt_spider_a.efo",
    "tt_spider_a.efo", "tt_spider_a.efo", nullptr,           nullptr,
};

const char* modelOf(TObjAiAM::eAiAMTYPE type, int sub) {
  if (sub < 0 || sub >= kRows) return nullptr;
  switch (type) {
    case TObjAiAM::eAiAMTYPE_HUMAN01: return kHuman01Models[sub];
    case TObjAiAM::eAiAMTYPE_HUMAN02: return kHuman02Models[sub];
    case TObjAiAM::eAiAMTYPE_INSECT01: return kInsect01Models[sub];
    default: return nullptr;
  }
}

}  // namespace


TObjAiAM::TObjAiAM() {
  m_eAttachMode = ATTACHMODE_LIFE;
}

TObjAiAM::~TObjAiAM() = default;

void TObjAiAM::initKind(eAiAMTYPE type, eAiAMTYPE_SUB sub, const char* model, ATTACHMODE mode) {
  m_eType = type;
  m_eSubType = sub;
  m_core.init();
  m_core.setCollisionMode(2);
  m_sceneObject.initSceneObject(model);
  m_eAttachMode = mode;
}

TObjHumanType01::TObjHumanType01(eAiAMTYPE_SUB sub) {
  initKind(eAiAMTYPE_HUMAN01, sub, modelOf(eAiAMTYPE_HUMAN01, sub), ATTACHMODE_END);
  m_core.m_fFriction = 0.9f;
}

TObjHumanType02::TObjHumanType02(eAiAMTYPE_SUB sub) {
  initKind(eAiAMTYPE_HUMAN02, sub, modelOf(eAiAMTYPE_HUMAN02, sub), ATTACHMODE_LIFE);
}

TObjInsectType01::TObjInsectType01(eAiAMTYPE_SUB sub) {
  initKind(eAiAMTYPE_INSECT01, sub, modelOf(eAiAMTYPE_INSECT01, sub), ATTACHMODE_LIFE);
  m_core.m_fFriction = 0.9f;
}

void TObjAiAM::calc() {
  if (!alivetimer()) return;
  procAI();
  stepObjectBody(*this, m_core);
  procAutoCamTarget(kAutoCamWeightActive);
  // No animations yet: the model stands where the body is, so that its
  // nodes (a wrist holding a gun, a chest the camera follows) go with it.
  m_sceneObject.setWorldMatrix(&m_core.m_matWorld);
  m_sceneObject.updateTree();
}

void TObjAiAM::draw() {
  if (s_bDrawAll && m_bDrawOn) m_sceneObject.draw();
}

void TObjAiAM::procAI() {
  if (m_bAutoDeath && m_fAliveTime != kEndless && m_fAliveTime <= kAutoDeathLife && m_eAIMode != AIMODE_DEATH) {
    beginDeathFunc();
  }
  if (m_eAIModeRequest != 0) {
    m_eAIMode = m_eAIModeRequest;
    m_eAIModeRequest = 0;
  }
  m_bAIModeChanged = m_eAIMode != m_eAIModeSeen;
  if (m_bAIModeChanged) {
    m_eAIModePrev = m_eAIModeSeen;
    m_eAIModeSeen = m_eAIMode;
    m_fAIModeTime = 0.0f;
  } else {
    m_fAIModeTime += kStep;
  }
}

int TObjAiAM::setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId) {
  m_core.setAttach(matrix, ownerId);
  return m_iID;
}

TObjAiAM* new_ObjAiAM(TObjAiAM::eAiAMTYPE type, TObjAiAM::eAiAMTYPE_SUB sub) {
  TObjAiAM* made = nullptr;
  if (modelOf(type, sub) == nullptr) {
    g_dbgConsole.errPrintf("new_ObjAiAM: no character of type %d, sub-type %d\n", type, sub);
  } else if (TObjBase::canCreate("new_ObjAiAM")) {
    switch (type) {
      case TObjAiAM::eAiAMTYPE_HUMAN01: made = new TObjHumanType01(sub); break;
      case TObjAiAM::eAiAMTYPE_HUMAN02: made = new TObjHumanType02(sub); break;
      default: made = new TObjInsectType01(sub); break;
    }
  }
  g_standInLog.add(made, "new_ObjAiAM(%d, %d)", type, sub);
  return made;
}
