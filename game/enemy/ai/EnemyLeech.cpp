// The leech's tables, its body and soft body, its per-frame upkeep and its
// factory with the placement (the modes are in EnemyLeechModes.cpp).
#include "game/enemy/ai/EnemyLeech.h"
#include "game/enemy/ai/EnemyLeechMath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/ai/EnemyDangoSoftBody.h"
#include "game/layout/Fenwirth.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/BankManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Leech = TEnemyLeech;
using V = _sVector3d;

// Both sequences play their own row, looping: {row, speed, blend, options, loop}.
constexpr SSequenceAnim kSteps[Sequence_Leech_Size][1] = {
    {{0, 1.0f, -1, nullptr, {1}}},
    {{1, 1.0f, -1, nullptr, {1}}},
};
// {category, priority, step count, steps}
constexpr SSequence kSequences[Sequence_Leech_Size] = {{0, 0, 1, kSteps[0]}, {0, 0, 1, kSteps[1]}};

// Sound items the leech voices: {first item, last item, code}.
struct SoundRow {
  // Both ends belong to the range. getSoundCodeFunc() takes the first row that fits, so where
  // ranges overlap the earlier row wins.
  int first, last, code;
};
constexpr SoundRow kSounds[] = {
    {0, 0, 0x1F242B0B},                                                                    // first frame
    {VRBEnemySoundModule::SE_ATTACK_HIT, VRBEnemySoundModule::SE_ATTACK_HIT, 0x00FF1905},  // attack hit
    {5, 8, 0x04124801},                                                                    // hits taken
    {12, 12, 0x00FF4103},                                                                  // death
};

// Camera-target kind by mode 0 to 10; 0: none.
constexpr int kCameraTargetKind[Leech::kModeNum] = {2, 2, 0, 0, 3, 3, 3, 0, 0, 0, 1};

constexpr float kPiLeech = 3.14159265358979f;
constexpr int kGroundMask = 0x100;
constexpr float kDropProbe = 100.0f;
constexpr float kLift = 5.0f;

using leech::column;
using leech::gameCameraToWorld;
using leech::length;
using leech::rnd;
using leech::rotate;
using leech::translate;
using leech::uniform;

// Position and matrix are written together so that they agree whichever is read next; the mass's
// velocity is not touched.
void placeMass(VrbObjModuleMass& mass, const V& p) {
  mass.m_vPos = p;
  vrbAiSetPos(mass.m_matWorld, p);
}

// How a variety places a new leech. The point offsets are added in world
// axes; a y range of one value draws nothing.
struct PlaceRow {
  // The step after the point search: Velocity gives a small random start speed, Lift raises the
  // body, Vehicle replaces the pose with one beside the ride. These three also move the soft
  // body's masses to the body; Nothing leaves pose and masses alone.
  enum class Then : u8 { Velocity, Lift, Vehicle, Nothing };
  // What becomes of m_fWaitTime: One sets 1, Default sets s_fWaitTime, Drawn adds U(-2, 1) to
  // that, Unchanged keeps what init() stored. With s_fWaitTime at 0.1 a drawn wait lies between
  // -1.9 and 1.1, so it can be negative.
  enum class Wait : u8 { One, Default, Unchanged, Drawn };
  int variety;      // -1: every variety without a row of its own
  const char* key;  // arrangement key; null: no search
  // halfX and halfZ spread both ways, so 5 means -5 to 5, while the y values are the two ends of a
  // range.
  float halfX, yLow, yHigh, halfZ;  // point offset
  bool yaw;         // point found: random yaw
  bool drop;        // point found: ground drop
  bool lookAtCamera;
  // The two fallback flags count when the row has a key but the search finds no point.
  bool fallbackDrop;
  bool fallbackYaw;
  Then then;
  int firstMode;
  Wait wait;
};
// clang-format off
constexpr PlaceRow kPlaceRows[] = {
  // variety key          offset x  y low y high  z   yaw    drop   look   fb drop fb yaw then              mode wait
  {0,  "nrm__leew03",      1, 50, 50,  1,   true,  true,  false, true,  false, PlaceRow::Then::Velocity, 3, PlaceRow::Wait::One},
  {7,  "nrm__leew03",      1, 50, 50,  1,   true,  true,  false, true,  false, PlaceRow::Then::Velocity, 3, PlaceRow::Wait::One},
  {1,  "nrm__leew03",      5,  5,  5,  5,   true,  false, false, false, false, PlaceRow::Then::Velocity, 2, PlaceRow::Wait::Default},
  {2,  "nrm__leew04",      0,  0,  0,  0,   false, false, false, true,  false, PlaceRow::Then::Lift,     3, PlaceRow::Wait::Unchanged},
  {4,  "nrm__lee",        10, 50, 50, 10,   true,  true,  true,  true,  false, PlaceRow::Then::Velocity, 4, PlaceRow::Wait::Drawn},
  {5,  "nrm__lee",         5,  0, 10,  5,   true,  false, false, true,  true,  PlaceRow::Then::Velocity, 4, PlaceRow::Wait::Drawn},
  {6,  nullptr,            0,  0,  0,  0,   false, false, false, false, false, PlaceRow::Then::Vehicle,  4, PlaceRow::Wait::Unchanged},
  {-1, nullptr,            0,  0,  0,  0,   false, false, false, false, false, PlaceRow::Then::Nothing,  2, PlaceRow::Wait::Drawn},
};
// clang-format on

const PlaceRow& placeRow(int variety) {
  // A variety without a row, such as 3, gets the last row, so the -1 row must stay at the end.
  for (const PlaceRow& row : kPlaceRows) {
    if (row.variety == variety) return row;
  }
  return kPlaceRows[std::size(kPlaceRows) - 1];
}

// The body's yaw turned by a random angle about its own y axis.
void randomYaw(_sMatrix34& m) { vrbAiTurnLocal(m, 1, (40.0f * rnd() - 20.0f) * kPiLeech); }

// T += R x (x + U(-w, w), y, z + U(-w, w)) with the creation offset.
void offsetBySpread(_sMatrix34& m) {
  // With the default offset {50, 0, -80, 10}, x falls in 40 to 60 and z in -90 to -70, along the
  // axes of the matrix passed in.
  const float* o = Leech::s_vCreateOffset;
  const float x = o[0] + uniform(-o[3], o[3]);
  const float z = o[2] + uniform(-o[3], o[3]);
  translate(m, rotate(m, {x, o[1], z}));
}

// The body rests on the ground within 100 below it; without land there it
// stays where it is.
void groundDrop(VrbObjModulePhysicsCore& body) {
  V hit = V::zero;
  if (!body.getCollisionV({0, -kDropProbe, 0}, kGroundMask, &hit, nullptr)) return;
  // With a radius of 2, a hit 30 away moves the body by 2 - 30 = -28 along its own y axis, so it
  // stops one radius short of the ground.
  const float d = length(hit - vrbAiPos(body.m_matWorld));
  translate(body.m_matWorld, rotate(body.m_matWorld, {0, body.m_fCollisionR - d, 0}));
}

}  // namespace

// Rows follow the SEQUENCE order, attack then wait. The steps in kSteps name these rows by number,
// so the tables must be reordered together.
const VRBEnemySOModule::SAnimationTable tblAnimation_Leech[Sequence_Leech_Size] = {
    // {animation file, mirrored}
    {"/anim/enemy/leech/tt_leech_attack.ixo", {0}},
    {"/anim/enemy/leech/tt_leech_wait.ixo", {0}},
};

const SSequence* const tblSequence_AnimLeech[Sequence_Leech_Size] = {&kSequences[0], &kSequences[1]};

const VRBEnemyCollisionModelModule::SDataTable tblCollision_Leech[tblCollision_Leech_Size] = {
    {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", "j_body_5"},
    {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", "j_body_inner_1"},
    {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", "j_body_inner_2"},
    {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", "j_body_inner_3"},
    {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", "j_body_inner_4"},
    {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", "j_head_1"},
};

TEnemyLeech::TEnemyLeech(const char* modelFile, const _sMatrix34& matrix, const VRBEnemyOptionData* option,
                         const char* rootNode) {
  init(modelFile, matrix, option, rootNode);
}

// Sets up modules and body first, then the model tree, then the soft body from that tree, then
// collision and mode fields. The matrix is not read: new_Leech() places the body afterwards and
// also replaces the six soft-body values chosen here.
void TEnemyLeech::init(const char* modelFile, const _sMatrix34&, const VRBEnemyOptionData* option,
                       const char* rootNode) {
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(kKind);
  m_Modules.m_LifeModule.m_iDeadLimit = kDeadLimit;
  std::snprintf(m_szModelFile, sizeof m_szModelFile, "%s", modelFile != nullptr ? modelFile : "");

  m_Core.init();
  m_Core.setCollisionMode(6);
  m_Core.setCollisionType(0x6700);
  m_Core.m_fSqueezeR = s_fCollisionSqueezeR;
  // While the radius is 0, groundDrop() puts the body's origin right on the ground.
  m_Core.m_fCollisionR = 0;
  m_Core.m_fSqueezePower = 0.1f;
  m_Core.m_bSlopeSlip = false;

  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.initSceneObject(m_szModelFile, Sequence_Leech_Size, tblAnimation_Leech);
  so.initSequence(Sequence_Leech_Size, tblSequence_AnimLeech);
  so.m_bDamageDeath = false;
  so.requestSequence(Sequence_ATTACK, -1);
  so.setScaleVector({s_fScale, s_fScale, s_fScale});
  so.setWorldMatrix(&m_Core.m_matWorld);
  // The tree is brought up to date before the soft body is built, because the springs take their
  // lengths from the distances between its nodes.
  so.updateTree();

  // The soft body: one mass per node along the first-child chain below the
  // root node, each tied to the one before by a spring at its distance.
  m_Msd.init();
  m_fMsdMass = 0.1f * s_fScale;
  m_fMsdDamping = 0.1f;
  m_fMsdRestitution = 0.1f;
  m_fMsdFriction = 0.8f;
  m_fMsdSpring = 4.0f * s_fScale;
  m_fMsdSpringDamping = 10.0f * s_fScale;
  VRBEnemySoftBody::build(m_Msd, m_LineTree, so.getTree(0), rootNode != nullptr ? rootNode : kRootNode,
                          {m_fMsdMass, m_fMsdDamping, m_fMsdRestitution, m_fMsdFriction, 0.8f, m_fMsdSpring,
                           m_fMsdSpringDamping});
  m_Msd.setPramCollisionMode(5);
  m_Msd.setPramSlopeSlip(false);
  VRBEnemySoftBody::scaleRestLength(m_Msd, s_fScale);

  m_Collision.init(tblCollision_Leech_Size, tblCollision_Leech, true);
  initOptionData(option);

  initModeFields(AIMODE_IDLE);
  m_fAIModeSubTime = 0;
  m_mtxTarget = _sMatrix34::unit;
  m_fWaitTime = s_fWaitTime;
  m_fWrithePhase = 0;
  m_ModeCompanion.forget();
  m_iOptionType = 0;
  m_iNoContactFrames = 0;
  m_bAttackHit = false;
  attachProcs();
}

void TEnemyLeech::finish() {
  m_ModeCompanion.end();
  m_LineTree.finish();
  m_Msd.finish();
  // The counts go to 0 so that code testing them, such as gimicMoveWrithe(), does not reach for
  // deleted masses.
  m_Msd.m_iMassNum = m_Msd.m_iSpringNum = 0;
  // The terminal was given a pointer to m_Core by new_Leech(), so the entry must go before the
  // leech does.
  TVrbObjModulePhysicsCoreTerminal::dellByTaskId(static_cast<int>(getTaskID()));
}

// A change to the m_fMsd fields has no effect on the simulation until this hands them to the
// masses and springs.
void TEnemyLeech::setSoftBodyAll() {
  m_Msd.setPramAll(m_fMsdMass, m_fMsdDamping, m_fMsdRestitution, m_fMsdFriction, m_fMsdSpring, m_fMsdSpringDamping);
}

// Records where the four inner nodes sit relative to their outer segments, so that outer x offset
// gives the inner node back. The records point into the tree's own matrices, so they must be bound
// again if the tree is replaced. A missing node leaves its record empty, and updateInnerBones()
// skips it.
void TEnemyLeech::bindInnerBones() {
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  const ov::_sTree* tree = so.getTree(0);
  for (int i = 0; i < 4; ++i) {
    SInnerBone& bone = m_aInnerBone[i];
    bone = SInnerBone{};
    if (tree == nullptr) continue;
    ov::_sNode* inner = tree->getNodeByName(kInnerBones[i][0]);
    ov::_sNode* outer = tree->getNodeByName(kInnerBones[i][1]);
    if (inner == nullptr || outer == nullptr) continue;
    bone.m_pInnerLocal = tree->getNodeLocalMatrix(inner->ulNodeIndex);
    bone.m_pOuterLocal = tree->getNodeLocalMatrix(outer->ulNodeIndex);
    if (bone.m_pInnerLocal == nullptr || bone.m_pOuterLocal == nullptr) {
      bone = SInnerBone{};
      continue;
    }
    // The inner node's own scale is left out of the offset: every frame
    // puts the animated scale back on, which would otherwise come twice.
    _sMatrix34 unscaled = *bone.m_pInnerLocal;
    for (int c = 0; c < 3; ++c) {
      // A column's length is its scale: (0, 2, 0) has length 2 and becomes (0, 1, 0). Near-zero
      // columns stay as they are, since dividing by their length would blow them up.
      const float s = length(column(unscaled, c));
      if (s <= VrbObjModulePhysicsCore::kEpsilon) continue;
      for (auto& row : unscaled.m) row[c] /= s;
    }
    _sMatrix34 inverse;
    inverse.setInverse34(*bone.m_pOuterLocal);
    bone.m_mtxOffset = inverse * unscaled;
  }
}

void TEnemyLeech::updateInnerBones() {
  for (const SInnerBone& bone : m_aInnerBone) {
    if (bone.m_pInnerLocal == nullptr || bone.m_pOuterLocal == nullptr) continue;
    _sMatrix34& inner = *bone.m_pInnerLocal;
    float scale[3];
    // The animated scale has to be read here, before the node is overwritten below.
    for (int c = 0; c < 3; ++c) scale[c] = length(column(inner, c));
    inner = *bone.m_pOuterLocal * bone.m_mtxOffset;
    for (int r = 0; r < 3; ++r) {
      // The row includes its translation element, so the node's position is scaled too.
      for (float& e : inner.m[r]) e *= scale[r];
    }
  }
}

// Physics runs before the model, so the tree gets this frame's pose. The first updateTree()
// refreshes the nodes, the line tree then bends the bones toward the masses, and the inner nodes
// follow their bent outer segments. The second updateTree() works those late local changes into
// the tree within the same frame.
void TEnemyLeech::calc() {
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  m_Modules.calc();
  m_Core.calc();
  m_Msd.calc();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.setWorldMatrix(&m_Core.m_matWorld);
  so.updateTree();
  m_LineTree.update();
  updateInnerBones();
  so.updateTree();
}

// In contact the heading itself swings, by at most 1 radian a call, and the two front masses are
// set back in line with it. In the air the body keeps its heading; mass 1 is shifted sideways
// instead, and the springs pass the swing down the chain.
void TEnemyLeech::gimicMoveWrithe(float speed, float amplitude) {
  const bool contact = m_Core.m_bLand || m_Core.m_bHitV || m_Core.m_bHitS;
  _sMatrix34& w = m_Core.m_matWorld;
  if (contact) {
    vrbAiTurnLocal(w, 1, std::sin(m_fWrithePhase) * std::min(amplitude, 1.0f));
    if (m_Msd.m_iMassNum > 0) {
      const V p = vrbAiPos(w);
      placeMass(*m_Msd.m_pMass[0], p);
      if (m_Msd.m_iMassNum > 1 && m_Msd.m_iSpringNum > 0) {
        // Mass 1 goes one spring length behind the body: at the origin, with the z axis along +z
        // and a length of 2, that is (0, 0, -2). The axis is read after the turn above, so the
        // chain follows the new heading.
        placeMass(*m_Msd.m_pMass[1], p - column(w, 2) * m_Msd.m_pSpring[0]->m_fLength);
      }
    }
  } else if (m_Msd.m_iMassNum > 1) {
    VrbObjModuleMass& mass = *m_Msd.m_pMass[1];
    placeMass(mass, mass.m_vPos + column(w, 0) * (std::sin(m_fWrithePhase) * amplitude));
  }
  // A speed of 6 adds 0.1 a call, so a full swing takes about 63 calls.
  m_fWrithePhase += speed / 60.0f;
}

void TEnemyLeech::ebProcessPrevFunc() {
  setMaxInAttackNum(VRBEnemyBase::s_iMaxInAttackNumCurrent);
  s_iAttackNumMax = getMaxInAttackNum();
}

void TEnemyLeech::ebProcessPostFunc() {
  const V p = vrbAiPos(m_Core.m_matWorld);
  m_Modules.m_MoveModule.m_vPos = p;
  // The mode is checked before it indexes the table. Kind 0 leaves the camera target as it is.
  const int kind = m_iAIMode >= 0 && m_iAIMode < kModeNum ? kCameraTargetKind[m_iAIMode] : 0;
  if (kind != 0) {
    const ov::_sTree* tree = m_Modules.m_SOModule.getTree(0);
    vrbSetAutoCamTarget(tree != nullptr ? vrbAiPos(tree->mtxBase) : p, m_Core.m_fCollisionR, 0, kind);
  }
  updateListNo();
  // A leech held on the screen or hanging frozen in its hover wait is not
  // falling out of the stage, though it touches nothing.
  const bool held = m_iAIModeNow == AIMODE_ATTACK || (m_iAIModeNow == AIMODE_WAIT && m_iVariety == 2);
  if (m_Core.m_bCollided || held) {
    m_iNoContactFrames = 0;
  } else if (++m_iNoContactFrames > kLostContactLimit) {
    setTerminate(true);
  }
}

void TEnemyLeech::beginTerminateFunc() {
  // Without the effect player or the bank manager the leech ends with no death effect.
  if (g_pFenwirth == nullptr || g_pBankManager == nullptr) return;
  const V p = vrbAiPos(m_Core.m_matWorld);
  const int slot = g_pFenwirth->set(g_pBankManager->getFNDataNo(kDeathLayout, 0), p, p, vrbFenwirth::MOVE_POS_DIR, 0);
  // Draw group 0 lets the effect-wide switches (show, hide, delete) reach it.
  if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->m_slot[slot].iDrawGroup = 0;
}

int TEnemyLeech::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  for (const SoundRow& row : kSounds) {
    if (item >= row.first && item <= row.last) return row.code;
  }
  return -1;
}

void TEnemyLeech::beginDamageFunc() {
  VRBEnemyLifeModule& life = m_Modules.m_LifeModule;
  // Hits that do not change the life stage leave the current mode running and their damage
  // accumulated; the sum is cleared here once the stage changes.
  if (!life.m_bStageChanged) return;
  life.resetDamageAccumulation();
  m_iAIMode = AIMODE_DAMAGE;
}

// Builds one leech, retunes its soft body, places it by its variety's row and sets its first mode.
// The variety comes from s_eVarietyCreate, not from an argument, so it must be set before the
// call. Rows that place the leech use an arrangement point, the camera or the ride; the matrix is
// just handed to the constructor.
VRBEnemyBase* new_Leech(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  const int variety = Leech::s_eVarietyCreate;
  auto* leech = new TEnemyLeech(variety == 5 ? Leech::kModelCave : Leech::kModel, matrix, option, Leech::kRootNode);
  const int handle = static_cast<int>(leech->_acpTask<Leech>::ulHandle);
  VrbObjModulePhysicsCore& body = leech->m_Core;
  VrbObjModuleMSD& msd = leech->m_Msd;

  leech->m_LineTree.setJointMode(5);
  // Mass 0 is tied to the body's matrix, which hangs the chain on the head. An empty chain has no
  // mass to attach.
  if (msd.m_iMassNum > 0) msd.m_pMass[0]->setAttach(&body.m_matWorld, handle);
  msd.setPramCollisionMode(5);
  leech->m_LineTree.setJointMode(5);
  leech->m_LineTree.setTwistMode(1);

  // At scale 1 the stiffness falls between 2 and 4 and the spring damping below between 8 and 24,
  // so leeches differ in how they swing.
  leech->m_fMsdSpring = 3.0f + (2.0f * rnd() - 1.0f) * Leech::s_fScale;
  leech->m_fMsdMass = 0.1f;
  leech->m_fMsdDamping = 5.0f;
  leech->m_fMsdRestitution = 0.25f;
  leech->m_fMsdFriction = 0.5f;
  leech->m_fMsdSpringDamping = 16.0f + (16.0f * rnd() - 8.0f) * Leech::s_fScale;
  leech->setSoftBodyAll();
  body.m_fFriction = 0.5f;
  body.m_fMass = 0.1f;
  body.m_fRestitution = 0.25f;

  // The node matrices must be current before binding, because the inner-bone offsets are taken
  // from them.
  leech->m_Modules.m_SOModule.updateTree();
  leech->bindInnerBones();
  // A random phase between 0 and 60 keeps leeches created together from writhing in step.
  leech->m_fWrithePhase = 60.0f * rnd();
  leech->m_iVariety = variety;

  const PlaceRow& row = placeRow(variety);
  _sMatrix34& P = body.m_matWorld;
  if (row.key != nullptr) {
    _sMatrix34 point = _sMatrix34::unit;
    if (VRBEnemyArrange_getMatrix(&point, row.key, 8, 300) != 0) {
      // The point gives its position but not its rotation; with unit rotation the offset below can
      // be added in world axes.
      P = _sMatrix34::unit;
      vrbAiSetPos(P, vrbAiPos(point));
      if (row.halfX != 0 || row.yLow != 0 || row.yHigh != 0 || row.halfZ != 0) {
        const float x = uniform(-row.halfX, row.halfX);
        const float y = row.yLow == row.yHigh ? row.yLow : uniform(row.yLow, row.yHigh);
        const float z = uniform(-row.halfZ, row.halfZ);
        translate(P, {x, y, z});
      }
      if (row.yaw) randomYaw(P);
      // The drop must follow the height offset. For variety 0 a point at height 10 puts the body
      // at 60, and the probe of 100 then finds ground down to -40, even where the ground lies a
      // little above the point.
      if (row.drop) groundDrop(body);
      if (row.lookAtCamera) body.setLookAtCamera(0.9f, -1);
    } else {
      // With no point found, the leech takes the game camera's pose, moved by the creation offset.
      P = gameCameraToWorld();
      offsetBySpread(P);
      if (row.fallbackDrop) groundDrop(body);
      if (row.fallbackYaw) randomYaw(P);
    }
  }
  switch (row.then) {
    case PlaceRow::Then::Velocity: {
      // With 0.5 the start speed is -0.5 to 0.5 on x and z and 0 to 0.5 on y, so it has no
      // downward part.
      const float a = Leech::s_fApperRandomMax;
      const float vx = uniform(-a, a);
      const float vy = uniform(0, a);
      const float vz = uniform(-a, a);
      body.m_vVelocity = {vx, vy, vz};
      // The chain was built before the body was placed, so its masses are moved once the pose is
      // final.
      msd.preTranslateAllMass(vrbAiPos(P));
      break;
    }
    case PlaceRow::Then::Lift:
      translate(P, rotate(P, {0, kLift, 0}));
      msd.preTranslateAllMass(vrbAiPos(P));
      break;
    case PlaceRow::Then::Vehicle: {
      // Without a ride the vehicle's pose is the identity at the origin.
      P = g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit;
      // The half turn comes before the offset, which therefore runs along the turned axes: {50, 0,
      // -80} lands at (-50, 0, 80) in the ride's own axes, before the random spread.
      vrbAiTurnLocal(P, 1, kPiLeech);
      offsetBySpread(P);
      translate(P, rotate(P, {0, kLift, 0}));
      msd.preTranslateAllMass(vrbAiPos(P));
      break;
    }
    case PlaceRow::Then::Nothing:
      break;
  }
  // Replaces the idle mode that init() asked for.
  leech->m_iAIMode = row.firstMode;
  switch (row.wait) {
    case PlaceRow::Wait::One:
      leech->m_fWaitTime = 1.0f;
      break;
    case PlaceRow::Wait::Default: leech->m_fWaitTime = Leech::s_fWaitTime; break;
    case PlaceRow::Wait::Drawn: leech->m_fWaitTime = uniform(-2, 1) + Leech::s_fWaitTime; break;
    case PlaceRow::Wait::Unchanged:
      break;
  }
  // The body is entered after it has been placed, so the terminal does not meet it at its unplaced
  // pose.
  TVrbObjModulePhysicsCoreTerminal::add(&body, handle);
  return leech->enemy();
}

VRBEnemyBase* new_Leech(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_Leech(gEnemyManager_getCreateMatrixFromPos(position), option);
}
