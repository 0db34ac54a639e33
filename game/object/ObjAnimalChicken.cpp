/*
 * Runs a thrown chicken as a small state machine on a physics body, animating it by turning six
 * model bones from sine tables rather than by stored animation. On each live frame calc settles
 * the mode change, runs the mode's handler, then applies damage and the low-life check, so a new
 * mode takes effect one frame later. The handlers share one order: step the body, turn the bones,
 * then place and update the model. The collision sphere follows in its own matrix, copied from the
 * body only after damage has been read.
 */
#include "game/object/ObjAnimalChicken.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "game/object/ObjBoneTurn.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

bool TObjAnimalChicken::s_bAllESC = false;

namespace {

constexpr float kPiChicken = 3.14159265f;

// The phase of a cycle and what its turns read of it.
struct ChickenCycle {
  // For k phases the tables combine these terms: s gives one swing per cycle, while a and s2
  // repeat twice per cycle, once for each step.
  float s;   // sin phase
  float c;   // cos phase
  float a;   // |cos phase|
  float s2;  // sin 2 phase
};
ChickenCycle chickenCycleAt(float phase) {
  const float c = std::cos(phase);
  return {std::sin(phase), c, std::fabs(c), std::sin(2.0f * phase)};
}

// kNone marks a row that only resets its bone; such rows carry a null angle function, which must
// not be called.
enum class ChickenAxis { kNone, kX, kY, kZ };
constexpr int kChickenBody = -1;  // the body's own matrix rather than a bone

// One turn of a bone (an index into kBoneNames, or kChickenBody): reset its
// rotation first or not, then turn about an axis by an angle of the cycle.
// Rows apply in order.
struct BoneTurnRow {
  int bone;
  bool reset;
  ChickenAxis axis;
  float (*angle)(const ChickenCycle&);
};

// In the walk, bone 0 swings by (0.3 s - 0.25) pi, from -99 to 9 degrees, and bone 2 does the same
// half a cycle later because its sine is negated. Bones 1 and 3 bend up to 144 degrees, one while
// the cosine is positive and the other while it is negative. At phase 0 bones 0 and 2 both stand
// at -45 degrees, bone 1 is bent by 144 and bone 3 is straight.
constexpr float kHalfPiChicken = kPiChicken / 2;

// The walk: body bob and rock, legs stepping in turn, wings held out and
// beating softly.
constexpr BoneTurnRow kChickenWalk[] = {
    {kChickenBody, false, ChickenAxis::kX, [](const ChickenCycle& k) { return (0.03f * k.s2 + 0.05f) * kPiChicken; }},
    {kChickenBody, false, ChickenAxis::kZ, [](const ChickenCycle& k) { return 0.01f * kPiChicken * k.s; }},
    {0, true, ChickenAxis::kZ, [](const ChickenCycle& k) { return (0.3f * k.s - 0.25f) * kPiChicken; }},
    {1, true, ChickenAxis::kZ, [](const ChickenCycle& k) { return k.c > 0.0f ? 0.8f * kPiChicken * k.a : 0.0f; }},
    {2, true, ChickenAxis::kZ, [](const ChickenCycle& k) { return (-0.3f * k.s - 0.25f) * kPiChicken; }},
    {3, true, ChickenAxis::kZ, [](const ChickenCycle& k) { return k.c < 0.0f ? 0.8f * kPiChicken * k.a : 0.0f; }},
    {4, true, ChickenAxis::kZ, [](const ChickenCycle&) { return kHalfPiChicken; }},
    {4, false, ChickenAxis::kX, [](const ChickenCycle&) { return -0.3f * kPiChicken; }},
    {4, false, ChickenAxis::kY, [](const ChickenCycle& k) { return -0.1f * kPiChicken * k.a; }},
    {4, false, ChickenAxis::kZ, [](const ChickenCycle& k) { return (0.2f * k.s2 - 0.3f) * kPiChicken; }},
    {5, true, ChickenAxis::kZ, [](const ChickenCycle&) { return kHalfPiChicken; }},
    {5, false, ChickenAxis::kX, [](const ChickenCycle&) { return 0.3f * kPiChicken; }},
    {5, false, ChickenAxis::kY, [](const ChickenCycle& k) { return 0.1f * kPiChicken * k.a; }},
    {5, false, ChickenAxis::kZ, [](const ChickenCycle& k) { return (0.2f * k.s2 - 0.3f) * kPiChicken; }},
};

// The flight: the same bob, legs tucked, wings flapping wide.
constexpr BoneTurnRow kChickenFlight[] = {
    {kChickenBody, false, ChickenAxis::kX, [](const ChickenCycle& k) { return (0.03f * k.s2 + 0.05f) * kPiChicken; }},
    {kChickenBody, false, ChickenAxis::kZ, [](const ChickenCycle& k) { return 0.01f * kPiChicken * k.s; }},
    {0, true, ChickenAxis::kZ, [](const ChickenCycle&) { return -kHalfPiChicken; }},
    {1, true, ChickenAxis::kNone, nullptr},
    {2, true, ChickenAxis::kZ, [](const ChickenCycle&) { return -kHalfPiChicken; }},
    {3, true, ChickenAxis::kNone, nullptr},
    {4, true, ChickenAxis::kZ, [](const ChickenCycle&) { return kHalfPiChicken; }},
    {4, false, ChickenAxis::kX, [](const ChickenCycle&) { return -0.3f * kPiChicken; }},
    {4, false, ChickenAxis::kY, [](const ChickenCycle& k) { return -0.1f * kPiChicken * k.a; }},
    {4, false, ChickenAxis::kZ, [](const ChickenCycle& k) { return (0.4f * k.s - 0.1f) * kPiChicken; }},
    {5, true, ChickenAxis::kZ, [](const ChickenCycle&) { return kHalfPiChicken; }},
    {5, false, ChickenAxis::kX, [](const ChickenCycle&) { return 0.3f * kPiChicken; }},
    {5, false, ChickenAxis::kY, [](const ChickenCycle& k) { return 0.1f * kPiChicken * k.a; }},
    {5, false, ChickenAxis::kZ, [](const ChickenCycle& k) { return (0.4f * k.s - 0.1f) * kPiChicken; }},
};

// Columns a and b of the rotation part: a <- c a + s b; b <- -s a + c b.
void chickenTurnColumns(_sMatrix34* m, int a, int b, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  for (int r = 0; r < 3; ++r) {
    // Both old values are read before either column is written, since each new column needs both.
    const float va = m->m[r][a], vb = m->m[r][b];
    m->m[r][a] = c * va + s * vb;
    m->m[r][b] = -s * va + c * vb;
  }
}

}  // namespace

// The column pairs follow the cyclic order y-z, z-x, x-y, which gives the three turns the same
// handedness. Swapping a pair reverses its turn. For example, turnZ by 90 degrees on the identity
// makes the x column (0, 1, 0) and the y column (-1, 0, 0).
void TObjAnimalChicken::turnX(_sMatrix34* m, float angle) { chickenTurnColumns(m, 1, 2, angle); }
void TObjAnimalChicken::turnY(_sMatrix34* m, float angle) { chickenTurnColumns(m, 2, 0, angle); }
void TObjAnimalChicken::turnZ(_sMatrix34* m, float angle) { chickenTurnColumns(m, 0, 1, angle); }

void TObjAnimalChicken::resetRotation(_sMatrix34* m) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) m->m[r][c] = r == c ? 1.0f : 0.0f;
  }
}

namespace {

// Applies the rows in table order, and the order matters: each turn is about the axes left by the
// row before. A bone's first row resets it, so its pose depends only on the phase. The body rows
// do not reset, so bob and rock are added to the orientation the physics step left.
void applyChickenTurns(TObjAnimalChicken& chicken, const BoneTurnRow* rows, int count, const ChickenCycle& k) {
  for (int i = 0; i < count; ++i) {
    const BoneTurnRow& row = rows[i];
    _sMatrix34* m = row.bone == kChickenBody ? &chicken.m_core.m_matWorld : chicken.boneMatrix(row.bone);
    // A missing bone is skipped on its own; the remaining rows still apply.
    if (m == nullptr) continue;
    if (row.reset) TObjAnimalChicken::resetRotation(m);
    switch (row.axis) {
      case ChickenAxis::kX: TObjAnimalChicken::turnX(m, row.angle(k)); break;
      case ChickenAxis::kY: TObjAnimalChicken::turnY(m, row.angle(k)); break;
      case ChickenAxis::kZ: TObjAnimalChicken::turnZ(m, row.angle(k)); break;
      case ChickenAxis::kNone: break;
    }
  }
}

}  // namespace

TObjAnimalChicken::TObjAnimalChicken() {
  // The base constructor has already run its own init, so m_iID is set and can be used to register
  // the body below.
  init();
  g_standInLog.add(this, "TObjAnimalChicken()");
}

TObjAnimalChicken::~TObjAnimalChicken() {
  // The registration made in init holds a pointer to m_core, so it is removed before the members
  // are destroyed.
  TVrbObjModulePhysicsCoreTerminal::dellByTaskId(m_iID);
  finish();
}

void TObjAnimalChicken::init() {
  m_core.init();
  m_core.m_check.m_pModule = &m_colli;  // its own sphere is not ground
  m_life.init();
  m_life.set(&m_colli, kHitPoints, "", kDeathSound, &m_core.m_matWorld);
  if (g_pBankManager != nullptr) setStateShadowCaster(kModel, false);
  ov::_sSerial::_sSceneDatabase* db = g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(kModel, 0) : nullptr;
  // The root test keeps an existing tree if init runs again.
  if (db != nullptr && m_model.getRoot() == nullptr) m_model.initialize(getSceneManager(), db);
  m_bModelReady = m_model.getRoot() != nullptr;
  std::string missing;
  for (int i = 0; i < kBones; ++i) {
    const ov::_sNode* node = m_bModelReady ? m_model.getNodeByName(kBoneNames[i]) : nullptr;
    // The index is kept so that the frame code reaches a bone without searching by name; -1 makes
    // boneMatrix return null.
    m_iBoneNode[i] = node != nullptr ? static_cast<int>(node->ulNodeIndex) : -1;
    // Missing names are gathered first so that one console line can report them together.
    if (m_bModelReady && node == nullptr) missing += std::string(missing.empty() ? "" : ", ") + kBoneNames[i];
  }
  if (!m_bModelReady) {
    g_dbgConsole.errPrintf("TObjAnimalChicken: no model %s, the chicken draws nothing\n", kModel);
  } else if (!missing.empty()) {
    g_dbgConsole.errPrintf("TObjAnimalChicken: %s lacks %s, left unturned\n", kModel, missing.c_str());
  }
  m_core.m_fCollisionR = 3.0f;
  m_core.setCollisionType(0x500);
  m_core.m_check.m_bGrid = true;
  m_core.setCollisionMode(10);
  m_core.m_fCollisionStartLength = 50.0f;
  m_core.m_bSlopeSlip = true;
  m_core.m_fSqueezeR = 3.0f;
  m_colli.init({4.0f * m_core.m_fCollisionR, 0x10800});
  m_colli.initMatrixPtr(&m_matColli, 0);
  m_iAiMode = AIMODE_NORMAL;
  // Mode 0 differs from AIMODE_NORMAL, so the first calc sees a mode change and runs the entry
  // steps of the normal mode.
  m_iAiModeSeen = 0;
  m_iAiModeOld = 0;
  m_bAiModeJustChanged = false;
  m_fAiModeTime = 0.0f;
  m_fSoundTimer = 0.0f;
  // A life between 30 and 60 s, which the spawner may overwrite after construction.
  m_fAliveTime = 30.0f + 30.0f * ov::_sRandom::getRandMT_F32();
  // Lowers the model by the body's radius, so its origin sits at the bottom of the collision
  // sphere: a centre at height 10 puts an upright model at 7.
  m_core.m_vModelOffset = {0.0f, -m_core.m_fCollisionR, 0.0f};
  m_matModel = _sMatrix34::unit;
  m_matColli = m_core.m_matWorld;
  TVrbObjModulePhysicsCoreTerminal::add(&m_core, m_iID);
  std::snprintf(m_szName, sizeof m_szName, "%d", m_iID);
}

void TObjAnimalChicken::finish() {
  m_colli.unlink();
  // The kind's count drops after the destructor's body: 1 is this one.
  if (s_iCount <= 1) s_bAllESC = false;
}

// The index must lie in 0 to kBones - 1; it is not checked, and kChickenBody has to be handled by
// the caller.
_sMatrix34* TObjAnimalChicken::boneMatrix(int bone) const {
  const int node = m_iBoneNode[bone];
  return node >= 0 ? m_model.getNodeLocalMatrix(static_cast<u32>(node)) : nullptr;
}

// Restarts the gap whichever cue is played, so both cues share one timer. The timer itself is
// tested by the callers, which lets the entry to the normal mode play two cues at once.
void TObjAnimalChicken::cluck(int cue) {
  vrbAudio_request3d_add_base(static_cast<vud::ULong>(cue), 0, objbone::positionOf(m_core.m_matWorld), false, false);
  m_fSoundTimer = kCluckGap;
}

void TObjAnimalChicken::calc() {
  // A false result means the end has already been requested, so the rest of the step is skipped.
  if (!alivetimer()) return;
  // Copied for alivetimer, which acts on it at the start of the next calc.
  m_bAttachLost = m_core.m_bAttachLost;
  // The just-changed flag stays up for exactly one calc. If mode 6 is set late in frame N, frame
  // N+1 runs the death handler with the flag set and time 0, and frame N+2 runs it with the flag
  // clear and time 1/60 s.
  if (m_iAiMode == m_iAiModeSeen) {
    m_bAiModeJustChanged = false;
    m_fAiModeTime += 0.016666668f;
  } else {
    m_iAiModeOld = m_iAiModeSeen;
    m_iAiModeSeen = m_iAiMode;
    m_fAiModeTime = 0.0f;
    m_bAiModeJustChanged = true;
  }
  switch (m_iAiMode) {
    case AIMODE_NORMAL: procAiModeNormal(); break;
    case AIMODE_DEATH: procAiModeDeath(); break;
    case 2: procAiModeWalk(); break;
    case 3: procAiModeFly(); break;
    case 4: procAiModeAttack(); break;
    case 5: procAiModeESC(); break;
    case 7: procAiModeDamage(); break;
    default: break;
  }
  // Damage is read after the handler has moved the body, so a death found here changes the
  // behaviour from the next frame.
  m_life.calc();
  if (m_life.isDamage()) {
    if (m_life.isDeath()) {
      m_iAiMode = AIMODE_DEATH;
    } else {
      m_core.m_vAccelWorld = _sVector3d::zero;
      // m_matColli still holds the sphere's place from the previous calc, the place the shot was
      // tested against. The negative factor pushes away from the hit: a hit on the +x side gives
      // (1, 0, 0) and adds (-10, 0, 0) to the velocity.
      const _sVector3d towardHit = getVecNormalize(m_colli.m_HitResult.pos - objbone::positionOf(m_matColli));
      m_core.m_vVelocity += towardHit * -kHitSpeed;
    }
  }
  // The mode test stops a second trigger. The death handler then raises the life to 60 s on entry,
  // so the panic is not cut short by the few seconds that were left.
  if (m_iAiMode != AIMODE_DEATH && m_fAliveTime < kPanicLife) m_iAiMode = AIMODE_DEATH;
  // Must come after the damage step above, which needs the old matrix.
  m_matColli = m_core.m_matWorld;
  m_colli.setRadius(m_core.m_fCollisionR);
  m_colli.calc();
  // Counts down 1/60 s per calc, so a gap of 2 s lasts about 120 calcs before the timer turns
  // negative.
  m_fSoundTimer -= 0.016666668f;
}

void TObjAnimalChicken::procAiModeNormal() {
  if (m_bAiModeJustChanged) {
    // A random start offset keeps chickens made together from walking in step.
    m_fAiModeTime += ov::_sRandom::getRandMT_F32();
    cluck(kCluckA);
    cluck(kCluckB);
  }
  m_core.setLookAtVelocity(0.3f, 0.3f);
  if (m_fSoundTimer < 0.0f) cluck(kCluckB);
  m_core.calc();
  // walkCycle triples its argument, so the phase is 3 pi times the seconds in the mode: one and a
  // half full cycles per second.
  walkCycle(kPiChicken * m_fAiModeTime);
  placeModel(true);
}

void TObjAnimalChicken::procAiModeDeath() {
  // The entry frame gets a strong push of 210 along the body's z axis, and later frames a steady
  // 10.
  m_core.m_vAccelLocal.z = m_bAiModeJustChanged ? kDeathAccelEntry : kDeathAccel;
  if (m_bAiModeJustChanged) m_fAliveTime = kDeathLife;
  m_core.setLookAtVelocity(0.3f, 0.1f);
  m_core.calc();
  // Flight needs no contact in this frame or the last and nothing found by the downward probe,
  // which has length 4 at radius 3, one unit past the sphere. A single frame without contact
  // therefore does not start the wings. The probe is run only when both contact flags are clear.
  const bool airborne = !m_core.m_bHitS && !m_core.m_bHitSPrev &&
                        !m_core.getCollisionV({0.0f, -1.0f - m_core.m_fCollisionR, 0.0f}, 0x100, nullptr, nullptr);
  if (airborne) {
    if (m_fSoundTimer < 0.0f) cluck(kCluckA);
    // A phase of 16 pi per second gives eight wing beats per second, or 7.5 frames per beat.
    flightCycle(16.0f * kPiChicken * m_fAiModeTime);
  } else {
    if (m_fSoundTimer < 0.0f) cluck(kCluckB);
    walkCycle(kPiChicken * m_fAiModeTime);
  }
  const int margin = static_cast<int>(m_core.m_fCollisionR);
  if (!isInScreen(objbone::positionOf(m_core.m_matWorld), margin, margin)) setTerminate(true);
  placeModel(true);
}

void TObjAnimalChicken::procIdle() {
  m_core.calc();
  // With false the tree's base matrix is set but its update is left out, unlike in the normal and
  // death modes.
  placeModel(false);
}

void TObjAnimalChicken::walkCycle(float t) {
  applyChickenTurns(*this, kChickenWalk, static_cast<int>(std::size(kChickenWalk)), chickenCycleAt(3.0f * t));
}

void TObjAnimalChicken::flightCycle(float u) {
  applyChickenTurns(*this, kChickenFlight, static_cast<int>(std::size(kChickenFlight)), chickenCycleAt(u));
}

// Call after the body step and the bone turns, so that the update sees both. The offset is rotated
// with the body, so a leaning chicken leans about its body centre and not about its feet.
void TObjAnimalChicken::placeModel(bool update) {
  m_matModel = m_core.m_matWorld;
  objbone::setPosition(&m_matModel,
                       objbone::positionOf(m_matModel) + objbone::rotate(m_matModel, m_core.m_vModelOffset));
  // m_matModel is kept current even without a model.
  if (!m_bModelReady) return;
  m_model.mtxBase = m_matModel;
  if (update) m_model.update();
}

void TObjAnimalChicken::draw() {
  if (s_bDrawAll && m_bModelReady) m_model.addScene();
}

TObjAnimalChicken* new_ObjAnimalChicken() {
  if (!TObjBase::canCreate("new_ObjAnimalChicken")) return nullptr;
  auto* made = new TObjAnimalChicken;
  _sMatrix34 pose = _sMatrix34::unit;
  // The inverse view matrix is the camera's pose in the world; without a game camera the chicken
  // starts from the identity.
  if (const acpCamera* game = TObjBase::getCamera(acpCameraManager::CAMERA_GAME)) pose = game->m_mtxViewInv;
  objbone::setPosition(&pose, objbone::positionOf(pose) + objbone::rotate(pose, {0.0f, 10.0f, 0.0f}));
  made->m_core.m_matWorld = pose;
  // Camera space looks along -z, so this is 20 forward and 10 up as the camera sees it, turned
  // into world space.
  made->m_core.m_vVelocity = objbone::rotate(pose, {0.0f, 10.0f, -20.0f});
  // Replaces the random life from init. The panic begins below 3 s, so this chicken panics after
  // about 2 s.
  made->m_fAliveTime = 5.0f;
  return made;
}

void new_ObjAnimalChicken(void*) { new_ObjAnimalChicken(); }
