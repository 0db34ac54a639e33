// The scripted characters' behaviour: one body for the three kinds, driven
// by each kind's rows (the attached modes, the mode table, the body's
// set-up), found through m_eType.
#include <cmath>
#include <cstdint>

#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "engine/task/IdManager.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjAiAMCharacterData.h"
#include "game/object/ObjSound.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"

namespace {

using M34 = ov::_sSerial::_sMatrix34;
using V3 = ov::_sSerial::_sVector3d;
using Proc = void (TObjAiAMCharacter::*)();

// A mode of a kind: its procedure (null: nothing) and what procAct reads:
// the sequence requested on entry, the mode taken once it has looped (0:
// none), whether it sits facing backwards, whether the loop counts on the
// entry frame too (it then still belongs to the previous sequence), and
// whether it waits until no direction task is alive.
struct ModeRow {
  Proc proc = nullptr;
  int sequence = 0;
  int next = 0;
  bool turn = false;
  bool loopOnEntry = false;
  bool waitDirections = false;
};

struct KindRow {
  const char* name;
  unsigned attachedModes;  // bit per AI mode: the body rides its attach offset
  bool tunedBody;          // collision start length 10, friction 0.9, no camera matrix
  TObjBase::ATTACHMODE attachMode;
  ModeRow modes[TObjAiAM::kModeCount];
};

constexpr unsigned modeBits(std::initializer_list<int> modes) {
  unsigned bits = 0;
  for (int m : modes) bits |= 1u << m;
  return bits;
}

using C = TObjAiAMCharacter;
constexpr ModeRow kNothing{};
constexpr ModeRow kDeath{&C::procAIModeDeath};

// Indexed by eAiAMTYPE.
const KindRow kKinds[] = {
    {"TObjHumanType01",
     modeBits({4, 5, 7, 8, 9, 10, 11}),
     true,
     TObjBase::ATTACHMODE_END,
     {
         // mode   procedure              sequence
         /* 0 */ kNothing,
         /* 1 */ kNothing,
         /* 2 */ kDeath,
         /* 3 */ kNothing,
         /* 4 */ {&C::procAct, 5},
         /* 5 */ {&C::procWaveAndGo, 1},
         /* 6 */ {&C::procFall, 2},
         /* 7 */ {&C::procThrownOff, 3},
         /* 8 */ {&C::procAct, 6},
         /* 9 */ {&C::procStandAndLeave, 0},
         /* 10 */ {&C::procWaveAndGo, 7},
         /* 11 */ {&C::procWaveAndGo, 9},
     }},
    {"TObjHumanType02",
     modeBits({4, 5, 6, 7, 8, 9, 10, 11}),
     false,
     TObjBase::ATTACHMODE_LIFE,
     {
         // mode   procedure      sequence next turn  loop on entry  wait directions
         /* 0 */ kNothing,
         /* 1 */ kNothing,
         /* 2 */ kDeath,
         /* 3 */ kNothing,
         /* 4 */ {&C::procAct, 0},
         /* 5 */ {&C::procAct, 1, 6},
         /* 6 */ {&C::procAct, 2},
         /* 7 */ {&C::procAct, 3, 6},
         /* 8 */ {&C::procAct, 4, 0, true},
         /* 9 */ {&C::procAct, 5, 10, true, true},
         /* 10 */ {&C::procAct, 6, 11, true, true, true},
         /* 11 */ {&C::procAct, 7, 9, true, true},
     }},
    {"TObjInsectType01",
     modeBits({5, 6, 7, 8, 9, 10, 11}),
     true,
     TObjBase::ATTACHMODE_LIFE,
     {
         /* 0 */ kNothing,
         /* 1 */ kNothing,
         /* 2 */ kDeath,
         /* 3 */ kNothing,
         /* 4 */ {&C::procDrop, 0},
         kNothing, kNothing, kNothing, kNothing, kNothing, kNothing, kNothing,
     }},
};
static_assert(std::size(kKinds) == TObjAiAM::eAiAMTYPE_NONE);

const KindRow& kindOf(int type) { return kKinds[type]; }

constexpr const char* kSubtitles = "serihu.fnr";
constexpr int kFallLine1 = 294;
constexpr int kFallLine2 = 295;
constexpr int kFallCue = 2242566;
constexpr float kVoiceLife = 10.0f;  // seconds of the characters' sound objects
constexpr const char* kDeathVoices[3] = {"M1_005.osq", "M2_000.osq", "M3_000.osq"};
constexpr float kTurnAngle = 3.1415927f;

void subtitle(int line, float duration) {
  auto* d = new TDirectionFenwirth;
  d->initSubtitle(kSubtitles, duration, 0.0f, line, 0, 0);
  d->m_iWaitMode = TDirection::WAIT_NONE;
}

V3 positionOf(const M34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

}  // namespace

void TObjAiAMCharacter::init(eAiAMTYPE type, eAiAMTYPE_SUB sub) {
  // A row out of range or an empty one (only a direct construction can ask
  // for them) builds a character without a model.
  static const SAiAMCharacterData kEmpty{};
  const SAiAMCharacterData* found = getAiAMCharacterData(type, sub);
  const SAiAMCharacterData& row = found != nullptr ? *found : kEmpty;
  const KindRow& kind = kindOf(type);
  m_eType = type;
  m_eSubType = sub;
  m_core.init();
  m_core.setCollisionMode(2);
  if (kind.tunedBody) {
    m_core.m_fCollisionStartLength = 10.0f;
    m_core.m_fFriction = 0.9f;
  }
  if (type == eAiAMTYPE_HUMAN01) m_pAutoCamMatrix = nullptr;
  m_sceneObject.initSceneObject(row.model, row.animationCount, row.animations);
  m_sceneObject.initSequence(static_cast<u32>(row.sequenceCount), row.sequences);
  m_sceneObject.requestSequence(0, -1);
  m_eAIMode = m_eAIModeSeen = m_eAIModePrev = AIMODE_START;
  m_bAIModeChanged = true;
  m_bAutoDeath = true;
  m_fAIModeTime = 0.0f;
  m_eAttachMode = kind.attachMode;
}

void TObjAiAMCharacter::procAI() {
  TObjAiAM::procAI();
  if (m_eAIModeRequest != 0) {
    m_eAIMode = m_eAIModeRequest;
    m_eAIModeRequest = 0;
  }
  if (m_eAIMode == m_eAIModeSeen) {
    m_bAIModeChanged = false;
    m_fAIModeTime += kModeStep;
  } else {
    m_eAIModePrev = m_eAIModeSeen;
    m_eAIModeSeen = m_eAIMode;
    m_fAIModeTime = 0.0f;
    m_bAIModeChanged = true;
  }
  if (m_eAIMode < 0 || m_eAIMode >= kModeCount) return;
  if (const Proc proc = kindOf(m_eType).modes[m_eAIMode].proc) (this->*proc)();
}

void TObjAiAMCharacter::procModule() {
  m_core.calc();
  m_sceneObject.setWorldMatrix(&m_core.m_matWorld);
  m_sceneObject.processAll();
  procModuleSoAdjust();
}

void TObjAiAMCharacter::procModuleSoAdjust() {
  const M34& delta = m_sceneObject.getMotionDelta();
  const bool attached = m_eAIMode >= 0 && m_eAIMode < kModeCount && (kindOf(m_eType).attachedModes >> m_eAIMode & 1u);
  if (attached) m_core.m_matAttachOffset = m_core.m_matAttachOffset * delta;
  if (m_sceneObject.getCurrentSequence() == 2) {
    M34 inverse;
    inverse.setInverse34(delta);
    m_core.m_matWorld = m_core.m_matWorld * inverse;
  }
}

namespace {

bool looped(const TObjAiAM& c) { return c.m_sceneObject.m_iLoopsInSequence > 0; }

// The held gun's fire and its pace; skipped when the id names no live gun.
void setArms(const TObjAiAM& c, bool shot) {
  if (c.m_iArmsID == -1) return;
  auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<vud::ULong>(c.m_iArmsID)));
  auto* gun = dynamic_cast<TObjArms*>(task);
  if (gun == nullptr) return;
  gun->m_bShot = shot;
  gun->m_fShotInterval = 0.25f;
  gun->m_fSoundInterval = 0.1f;
}

// The world position of the model's node, or the body's when the model has
// no such node.
V3 nodePosition(const TObjAiAM& c, const char* node) {
  const M34* m = c.m_sceneObject.getNodeWorldMatrix(node);
  return positionOf(m != nullptr ? *m : c.m_core.m_matWorld);
}

// Said once on entering a mode that looks at the node.
void checkNode(const TObjAiAM& c, const char* node) {
  if (c.m_sceneObject.getNodeWorldMatrix(node) != nullptr) return;
  g_dbgConsole.errPrintf("%s %d: the model has no node \"%s\"; the body's position stands in\n",
                         kindOf(c.m_eType).name, c.m_eSubType, node);
}

void terminateOffScreen(TObjAiAM& c, const V3& point, int margin) {
  if (!TObjBase::isInScreen(point, margin, 0)) c.setTerminate(true);
}

// On the ground or against a wall the body stops dead.
void stopOnLanding(VrbObjModulePhysicsCore& body) {
  if (!body.m_bLand && !body.m_bHitV) return;
  body.m_vVelocity = V3::zero;
  body.m_vAccelWorld = V3::zero;
}

// The attach offset turned half round about the vertical axis, so that the
// mirrored animations play facing backwards.
void turnAround(VrbObjModulePhysicsCore& body) {
  const float c = std::cos(kTurnAngle);
  const float s = std::sin(kTurnAngle);
  M34 m = M34::unit;
  for (int col = 0; col < 4; ++col) {
    const float r0 = m.m[0][col];
    const float r2 = m.m[2][col];
    m.m[0][col] = c * r0 + s * r2;
    m.m[2][col] = -s * r0 + c * r2;
  }
  body.m_matAttachOffset = m;
}

}  // namespace

void TObjAiAMCharacter::procAct() {
  const ModeRow& row = kindOf(m_eType).modes[m_eAIMode];
  if (m_bAIModeChanged) {
    m_sceneObject.requestSequence(row.sequence, -1);
    if (row.turn) turnAround(m_core);
  }
  if (row.next == 0 || (m_bAIModeChanged && !row.loopOnEntry)) return;
  if (row.waitDirections && TDirection::s_iCount > 0) return;
  if (looped(*this)) m_eAIMode = row.next;
}

void TObjAiAMCharacter::procWaveAndGo() {
  if (m_bAIModeChanged) {
    m_sceneObject.requestSequence(kindOf(m_eType).modes[m_eAIMode].sequence, -1);
    setArms(*this, false);
    m_iAutoCamKind = 0;
  }
  if (looped(*this)) setTerminate(true);
}

void TObjAiAMCharacter::procFall() {
  if (m_bAIModeChanged) {
    m_iAIStage = 0;
    m_eAttachMode = ATTACHMODE_NONE;
    m_core.setCollisionMode(2);
    subtitle(kFallLine1, 1.5f);
    g_NewObjSound(m_iID, &m_core.m_matWorld, "CRWb_007.osq", kVoiceLife);
    m_sceneObject.requestSequence(kindOf(m_eType).modes[m_eAIMode].sequence, -1);
    m_iAutoCamKind = 0;
    setArms(*this, false);
    checkNode(*this, "j_chest");
  }
  if (m_iAIStage == 0 && m_fAIModeTime >= 1.5f) {
    m_core.setForcedAttachOff();
    m_iAutoCamKind = 0;
    setArms(*this, true);
    g_NewObjSound(m_iID, &m_core.m_matWorld, kFallCue, kVoiceLife);
    m_iAIStage = 1;
  }
  if (m_iAIStage == 1 && m_fAIModeTime >= 1.5f) {
    subtitle(kFallLine2, 1.0f);
    g_NewObjSound(m_iID, &m_core.m_matWorld, "CRWb_008.osq", kVoiceLife);
    m_iAIStage = 2;
  }
  if (m_iAIStage == 2 && m_fAIModeTime >= 2.5f) {
    m_iAutoCamKind = 0;
    if (looped(*this)) {
      m_sceneObject.freezeOnLastFrame();
      terminateOffScreen(*this, nodePosition(*this, "j_chest"), 10);
    }
  }
  stopOnLanding(m_core);
}

void TObjAiAMCharacter::procThrownOff() {
  if (m_bAIModeChanged) {
    m_iAIStage = 0;
    m_eAttachMode = ATTACHMODE_NONE;
    m_core.setCollisionMode(2);
    m_core.setCollisionType(0x100);
    m_core.m_fCollisionStartLength = 100.0f;
    m_sceneObject.requestSequence(kindOf(m_eType).modes[m_eAIMode].sequence, -1);
    m_pAutoCamMatrix = m_sceneObject.getNodeWorldMatrix("j_chest");
    setArms(*this, false);
    checkNode(*this, "j_chest");
  }
  // Stage 0 waits for the owner to set stage 1.
  if (m_iAIStage == 1) {
    // Kept as the scripts have it: the step's own speed replaces it at once.
    m_sceneObject.setFrameSpeed(4.0f);
    m_sceneObject.requestSequence(4, -1);
    m_iAutoCamKind = 5;
    g_NewObjSound(m_iID, &m_core.m_matWorld, "CRWb_010.osq", kVoiceLife);
    m_iAIStage = 2;
    m_fAIModeTime = 0.0f;
    setArms(*this, false);
  }
  if (m_iAIStage == 2 && m_fAIModeTime >= 1.0f) {
    m_core.setForcedAttachOff();
    m_iAutoCamKind = 0;
    m_fAIModeTime = 0.0f;
    m_iAIStage = 3;
  }
  if (m_iAIStage == 3 && m_fAIModeTime >= 1.5f) terminateOffScreen(*this, positionOf(m_core.m_matWorld), 10);
}

void TObjAiAMCharacter::procStandAndLeave() {
  if (m_bAIModeChanged) {
    m_sceneObject.requestSequence(kindOf(m_eType).modes[m_eAIMode].sequence, -1);
    checkNode(*this, "j_head");
  }
  if (m_fAIModeTime >= 2.5f) terminateOffScreen(*this, nodePosition(*this, "j_head"), 50);
}

void TObjAiAMCharacter::procDrop() {
  if (m_bAIModeChanged) {
    m_iAIStage = 0;
    m_eAttachMode = ATTACHMODE_NONE;
    m_core.setCollisionMode(2);
    m_sceneObject.m_bCrossFadeEnabled = false;
    m_sceneObject.m_bAdvanceAtLoop = true;
    m_sceneObject.requestSequence(kindOf(m_eType).modes[m_eAIMode].sequence, -1);
    m_iAutoCamKind = 0;
  }
  if (m_iAIStage == 0 && m_fAIModeTime >= 1.5f) {
    m_core.setForcedAttachOff();
    m_iAIStage = 1;
  }
  stopOnLanding(m_core);
  if (m_iAIStage == 1 && m_fAIModeTime >= 1.5f) m_iAIStage = 2;
  if (m_iAIStage == 2 && m_fAIModeTime >= 3.0f) {
    if (looped(*this)) m_sceneObject.freezeOnLastFrame();
    terminateOffScreen(*this, positionOf(m_core.m_matWorld), static_cast<int>(m_core.m_fCollisionR));
  }
}

void TObjAiAMCharacter::procAIModeDeath() {
  if (!m_bAIModeChanged) return;
  setForcedAttachOff();
  m_core.m_vVelocity.x *= 0.6f;
  m_core.m_vVelocity.z *= 0.6f;
  m_core.m_vVelocity.y = 45.0f + 5.0f * ov::_sRandom::getRandMT_F32();
  int voice = 0;
  do {
    voice = static_cast<int>((ov::_sRandom::getRandMT_U32() & 0xFFFFu) % 3u) + 1;
  } while (voice == s_iVoice);
  s_iVoice = voice;
  test_request_osq(kDeathVoices[voice - 1], -1, 0, 0, false);
}
