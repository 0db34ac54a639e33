// The dango's tables, construction, soft body, antennae, placement and what
// it does every frame outside its modes (body states: EnemyDangoBody.cpp;
// modes: EnemyDangoModes.cpp).
#include "game/enemy/ai/EnemyDango.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ObjChain.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

using Dango = TEnemyDango;

// Each sequence loops its own row: {row, speed, blend, options, loop}.
constexpr SSequenceAnim kSteps[Sequence_Dango_Size][1] = {
    {{3, 1.0f, -1, nullptr, {1}}},  // MOVE: pose04
    {{0, 1.0f, -1, nullptr, {1}}},  // GURURU: pose01
    {{1, 1.0f, -1, nullptr, {1}}},  // MANMARU: pose02
    {{2, 1.0f, -1, nullptr, {1}}},  // HIRAKU: pose03
};
// {category, priority, step count, steps}
constexpr SSequence kSequences[Sequence_Dango_Size] = {
    {0, 0, 1, kSteps[0]}, {0, 0, 1, kSteps[1]}, {0, 0, 1, kSteps[2]}, {0, 0, 1, kSteps[3]}};

// Sound items the dango voices: {first item, last item, normal code, white code}.
struct SoundRow {
  // The item range is inclusive at both ends, and white replaces code when the dango is of the
  // white variety.
  int first, last, code, white;
};
// Searched from the top by getSoundCodeFunc, first match wins. Item 6 falls in the 5 to 8 row and
// gives 0x00FF4B0B, or 0x00FF4B05 for a white dango; item 9 is in no row and gives -1.
constexpr SoundRow kSounds[] = {
    {VRBEnemySoundModule::SE_ATTACK_HIT, VRBEnemySoundModule::SE_ATTACK_HIT, 0x04131800, 0x04131800},  // attack hit
    {5, 8, 0x00FF4B0B, 0x00FF4B05},                                                                    // hits taken
    {12, 12, 0x00FF4300, 0x00FF4300},                                                                  // death
};

// Camera-target kind by mode: {mode, kind, stage-5 kind, white kind}; other
// modes offer no target.
struct CameraRow {
  int mode, kind, stage5, white;
};
// Each mode has at most one row, so ebProcessPostFunc offers at most one target a frame. In gather
// a normal or white dango offers kind 3 but a stage-5 one kind 1.
constexpr CameraRow kCameraTargets[] = {
    {Dango::AIMODE_NORMAL, 1, 1, 1},  {Dango::AIMODE_ENTRY, 4, 4, 4},    {Dango::AIMODE_GATHER, 3, 1, 3},
    {Dango::AIMODE_PROVOKE, 3, 1, 3}, {Dango::AIMODE_TOATTACK, 3, 3, 3}, {Dango::AIMODE_ATTACK, 1, 1, 1},
    {Dango::AIMODE_DEATH, 1, 1, 3},
};

// The model and kind of a variety.
struct VarietyRow {
  int variety;
  int kind;
  const char* model;
  const char* antenna;
};
constexpr VarietyRow kWhiteRow = {Dango::VARIETY_WHITE, 2, "su_white_dango.efo", "su_white_dango_antenna.efo"};
constexpr VarietyRow kStage5Row = {Dango::VARIETY_STAGE5, 1, "su_dango_5.efo", "su_dango_antenna.efo"};
// The -1 is never compared: varietyRow returns this row for whatever the two rows above do not
// claim.
constexpr VarietyRow kNormalRow = {-1, 1, "su_dango.efo", "su_dango_antenna.efo"};
const VarietyRow& varietyRow(int variety) {
  if (variety == kWhiteRow.variety) return kWhiteRow;
  if (variety == kStage5Row.variety) return kStage5Row;
  return kNormalRow;
}

constexpr float kPi = 3.14159265358979f;
// Collision radius of the body and of the masses at construction; the factory's stage-5 placement
// also relies on it through m_fCollisionR.
constexpr float kUncurledR = 2.0f;
// The soft body of a new dango: mass, damping, restitution, friction, the
// fifth coefficient, spring stiffness and damping.
constexpr VRBSoftBodyValues kInitSoftBody = {5.0f, 0.1f, 0.1f, 0.8f, 0.8f, 4.0f, 10.0f};
// Compared with > after the increment, so 60 frames without contact are tolerated and the 61st
// ends the dango.
constexpr int kLostContactLimit = 60;
constexpr float kLandFrom = 400;
constexpr const char* kAntennaRoot = "j_dango_mass_04";
constexpr const char* kAntennaBase = "i_pelvis_mass_01";

float rnd() { return ov::_sRandom::getRandMT_F32(); }

_sMatrix34 translation(const _sVector3d& p) {
  _sMatrix34 m = _sMatrix34::unit;
  vrbAiSetPos(m, p);
  return m;
}
_sMatrix34 rotation(int axis, float angle) {
  _sMatrix34 m = _sMatrix34::unit;
  vrbAiTurnLocal(m, axis, angle);
  return m;
}

}  // namespace

// Indexed by the row number in kSteps, not by SEQUENCE: MOVE is sequence 0 but plays row 3,
// pose04. Reordering these files means changing the rows in kSteps too.
const VRBEnemySOModule::SAnimationTable tblAnimation_Dango[Sequence_Dango_Size] = {
    // {animation file, mirrored}
    {"/anim/enemy/dango/kw_dan_pose01.ixo", {0}},
    {"/anim/enemy/dango/kw_dan_pose02.ixo", {0}},
    {"/anim/enemy/dango/kw_dan_pose03.ixo", {0}},
    {"/anim/enemy/dango/kw_dan_pose04.ixo", {0}},
};

// Indexed by SEQUENCE, so this order must follow the enum.
const SSequence* const tblSequence_AnimDango[Sequence_Dango_Size] = {&kSequences[0], &kSequences[1], &kSequences[2],
                                                                     &kSequences[3]};

// {collision data file, joint}: one shape serves every segment.
const VRBEnemyCollisionModelModule::SDataTable Collision_Dango[Collision_Dango_Size] = {
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_pelvis_mass_01"},
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_spine_2_mass_07"},
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_spine_3_mass_06"},
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_spine_4_mass_05"},
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_spine_5_mass_04"},
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_spine_6_mass_03"},
    {"enemy/su_dango_col/col_colli_i_spine_3_mass_06.pvo", "i_spine_7_mass_02"},
};

// Indexed by the AIMODE value. Modes without a procedure hold a null entry, and the positions must
// stay in step with the enum.
const Dango::ModeProc Dango::kModeProcs[1][kModeNum] = {
    // 0     1 normal  2 entry              3        4 gather              5 provoke
    {nullptr, nullptr, &Dango::procAiModeEntry, nullptr, &Dango::procAiModeGather, &Dango::procAiModeProvoke,
     // 6 to-attack         7 attack             8        9        10       11 death
     &Dango::procAiModeTOAttack, &Dango::procAiModeAttack, nullptr, nullptr, nullptr, &Dango::procAiModeDeath}};

TEnemyDango::TEnemyDango(const char* modelFile, const _sMatrix34& matrix, const VRBEnemyOptionData* option,
                         const char* rootBone) {
  init(modelFile, matrix, option, rootBone);
}

void TEnemyDango::init(const char* modelFile, const _sMatrix34&, const VRBEnemyOptionData* option,
                       const char* rootBone) {
  // Read from the static that the creator sets beforehand. It comes first because isWhite() and
  // varietyRow() below depend on it for the kind, the scale and the antenna model.
  m_iVariety = s_eVarietyCreate;
  const bool white = isWhite();
  m_Modules.setColliModPtr(&m_Collision);
  m_Modules.initCharacter(varietyRow(m_iVariety).kind);
  // The task ends the frame after the death: the death mode runs twice and
  // ends the task on its second run. Left to the life module's count, a
  // death dealt between two frames (a direct kill) would end it after one
  // run; the count stays only as a backstop behind the mode.
  m_Modules.m_LifeModule.m_iDeadLimit = 2;
  // A null name becomes an empty string, and a name longer than 255 characters is cut to fit with
  // its terminator.
  std::snprintf(m_szModelFile, sizeof m_szModelFile, "%s", modelFile != nullptr ? modelFile : "");

  m_Core.init();
  m_Core.setCollisionMode(6);
  m_Core.m_fCollisionR = kUncurledR;
  m_Core.m_fSqueezePower = 2.0f;
  m_Core.m_fSqueezeR = s_fCollisionSqueezeR;
  m_Core.m_bSlopeSlip = true;

  VRBEnemySOModule& so = m_Modules.m_SOModule;
  so.initSceneObject(m_szModelFile, Sequence_Dango_Size, tblAnimation_Dango);
  so.initSequence(Sequence_Dango_Size, tblSequence_AnimDango);
  so.m_bDamageDeath = false;
  so.requestSequence(Sequence_MOVE, -1);
  if (white) so.setScaleVector({s_fScaleWhite, s_fScaleWhite, s_fScaleWhite});
  so.setWorldMatrix(&m_Core.m_matWorld);
  so.updateTree();

  // The soft body, built around the body's pose at the origin; the factory
  // moves it to the body's final place.
  m_Msd.init();
  m_Line.init();
  storeSoftBodyValues(kInitSoftBody);
  // Reads the tree posed by updateTree above and fills both the masses and the line tree. The
  // settings below have to follow it, because they go to the masses it creates.
  VRBEnemySoftBody::build(m_Msd, m_Line, so.getTree(0), rootBone, kInitSoftBody);
  if (white) VRBEnemySoftBody::scaleRestLength(m_Msd, s_fScaleWhite);
  m_Msd.setPramCollisionMode(2);
  m_Msd.setPramSlopeSlip(false);
  m_Msd.setPramCollisionR(kUncurledR);
  m_Msd.setPramCollisionStartLength(1.0f);
  for (int i = 0; i < m_Msd.m_iMassNum; ++i) {
    if (VrbObjModuleMass* m = m_Msd.m_pMass[i]) {
      m->m_fSqueezeR = s_fCollisionSqueezeR;
      m->m_vGravity.y = s_fDefAeY;
    }
  }

  m_Collision.init(Collision_Dango_Size, Collision_Dango, true);

  initOptionData(option);
  // Mode 1 has no procedure; it only holds the place until the factory writes the real starting
  // mode.
  initModeFields(AIMODE_NORMAL);
  m_mtxTarget = _sMatrix34::unit;
  m_ModeCompanion.forget();
  m_BounceSound.forget();
  m_iOptionType = 0;
  m_iNoContactFrames = 0;
  m_fWrithePhase = 0;
  m_iEffectWait = 0;
  // With the start values a normal dango curls to radius 11 and a white one to 11 x 1.8 = 19.8.
  m_fCurlRadius = white ? s_fMarumariR * s_fScaleWhite : s_fMarumariR;

  m_Modules.m_BodyModule.initSphere(s_fMarumariR);
  initDecoration();
  attachProcs();
}

// The bodies leave the separation terminal before the masses go: its cells
// point at them. The enemy's recorded task handle is used: the task's own
// is cleared before its destruction.
void TEnemyDango::finish() {
  TVrbObjModulePhysicsCoreTerminal::dellByTaskId(static_cast<int>(getTaskID()));
  m_ModeCompanion.end();
  m_BounceSound.forget();
  m_Line.finish();
  m_Msd.finish();
  // Zeroed counts leave nothing to visit for a loop over the masses or springs that runs after
  // this.
  m_Msd.m_iMassNum = m_Msd.m_iSpringNum = 0;
}

void TEnemyDango::storeSoftBodyValues(const VRBSoftBodyValues& v) {
  m_fMsdMass = v.mass;
  m_fMsdDamping = v.damping;
  m_fMsdRestitution = v.restitution;
  m_fMsdFriction = v.friction;
  m_fMsdSpring = v.spring;
  m_fMsdSpringDamping = v.springDamping;
}

void TEnemyDango::setPramAll(float mass, float damping, float restitution, float friction, float spring,
                             float springDamping) {
  // The 0.0f only fills the place of the fifth coefficient, which storeSoftBodyValues drops; the
  // call below does not pass it to the masses either.
  storeSoftBodyValues({mass, damping, restitution, friction, 0.0f, spring, springDamping});
  m_Msd.setPramAll(mass, damping, restitution, friction, spring, springDamping);
  // The body shares mass, restitution and friction with its point masses, while damping and the
  // spring values concern the soft body alone.
  m_Core.m_fMass = mass;
  m_Core.m_fRestitution = restitution;
  m_Core.m_fFriction = friction;
}

void TEnemyDango::initDecoration() {
  const char* model = varietyRow(m_iVariety).antenna;
  setStateShadowCaster(model, false);
  m_mtxAntennaL = m_mtxAntennaR = _sMatrix34::unit;
  // When no object can be created the dango simply lives without antennae; the two matrices are
  // still updated each frame.
  if (!TObjBase::canCreate("dango antenna")) return;
  for (_sMatrix34* hang : {&m_mtxAntennaL, &m_mtxAntennaR}) {
    auto* chain = new TObjChain(model, kAntennaRoot, true);
    chain->m_chain.setJointMode(4);
    // The chain is given the address of a member matrix, which funcGimicAntenna rewrites every
    // frame. The dango keeps no pointer to the chain: the matrix and the task handle passed here
    // are the only ties between them.
    chain->setAttach(hang, taskHandle(), TObjBase::ATTACHMODE_LIFE);
    chain->m_body.setCollisionMode(2);
    chain->m_chain.setPramAllChain(0.1f, 0.1f, 0.0f, 0.0f, 8.0f, 2.0f, 3.0f, 0.5f);
    chain->m_chain.setCollisionMode(2);
    chain->m_chain.setCollisionRAll(0.3f);
  }
}

void TEnemyDango::funcGimicAntenna() {
  const float a = 5.0f * m_fAIModeTime;
  const float yawL = 0.2f * std::sin(kPi * a / 2) - 0.2f;
  const float yawR = 0.2f * std::sin(-kPi * a / 2) + 0.2f;
  const float pitchL = 0.5f * std::sin(kPi * a) - 0.3f;
  const float pitchR = 0.5f * std::sin(-kPi * a) - 0.3f;
  const ov::_sTree* tree = m_Modules.m_SOModule.getTree(0);
  const ov::_sNode* node = tree != nullptr ? tree->getNodeByName(kAntennaBase) : nullptr;
  const _sMatrix34* world = node != nullptr ? tree->getNodeWorldMatrix(node->ulNodeIndex) : nullptr;
  // Without a tree or the named joint the antennae hang from the body's own matrix, so they stay
  // with the dango.
  const _sMatrix34 base = (world != nullptr ? *world : m_Core.m_matWorld) * rotation(1, -kPi / 2);
  // The products apply left to right in local space: step out to the side of the head, then yaw,
  // then pitch about that root. Changing the order would swing the offset as well.
  m_mtxAntennaL = base * translation({-2, 0.5f, 1}) * rotation(1, yawL) * rotation(0, pitchL);
  m_mtxAntennaR = base * translation({2, 0.5f, 1}) * rotation(1, yawR) * rotation(0, pitchR);
}

void TEnemyDango::calc() {
  m_Modules.m_MoveModule.m_bSkipOnce = true;
  m_Modules.calc();
  // The body moves before the masses because the factory pins the first mass to m_Core.m_matWorld,
  // and the model takes that matrix only afterwards, so all three show the same frame.
  m_Core.calc();
  m_Msd.calc();
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (isWhite()) so.setScaleVector({s_fScaleWhite, s_fScaleWhite, s_fScaleWhite});
  so.setWorldMatrix(&m_Core.m_matWorld);
  so.updateTree();
  // While curled the spine keeps its animated pose.
  if (sequenceIs(Sequence_MOVE)) {
    // The line tree bends joints of the tree just updated, so a second updateTree is needed to
    // carry the bend into the world matrices.
    m_Line.update();
    so.updateTree();
  }
  // Comes after the last updateTree, since it reads the world matrix of a joint.
  funcGimicAntenna();
  // Not clamped: it keeps falling below zero until something sets it again.
  m_iEffectWait -= 1;
}

// Two sequences can hold at once during a change. With MOVE playing and GURURU requested, both
// answer true, so calc() still bends the spine on that frame.
bool TEnemyDango::sequenceIs(int sequence) const {
  const VRBEnemySOModule& so = m_Modules.m_SOModule;
  return (so.hasSequenceRequest() && so.getRequestedSequence() == sequence) || so.getCurrentSequence() == sequence;
}

void TEnemyDango::reRegister(bool masses) {
  // Removal goes by task handle and so takes the masses out as well. Without it a second call
  // would list the body twice; with masses false only the body comes back.
  TVrbObjModulePhysicsCoreTerminal::dellByTaskId(taskHandle());
  TVrbObjModulePhysicsCoreTerminal::add(&m_Core, taskHandle());
  if (masses) VRBEnemySoftBody::registerMasses(m_Msd, taskHandle());
}

void TEnemyDango::ebProcessPostFunc() {
  feedMoveModule();
  for (const CameraRow& row : kCameraTargets) {
    if (row.mode != m_iAIMode) continue;
    const int kind = isWhite() ? row.white : m_iVariety == VARIETY_STAGE5 ? row.stage5 : row.kind;
    const ov::_sTree* tree = m_Modules.m_SOModule.getTree(0);
    vrbSetAutoCamTarget(vrbAiPos(tree != nullptr ? tree->mtxBase : m_Core.m_matWorld), m_Core.m_fCollisionR, 0, kind);
  }
  updateListNo();
  if (m_Core.m_bCollided) {
    m_iNoContactFrames = 0;
  } else if (++m_iNoContactFrames > kLostContactLimit) {
    setTerminate(true);
  }
}

int TEnemyDango::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  for (const SoundRow& row : kSounds) {
    if (item >= row.first && item <= row.last) return isWhite() ? row.white : row.code;
  }
  return -1;
}

namespace {

// The ride vehicle's pose, a half turn, the wave's offset; the identity pose
// at the origin stands in for a missing vehicle.
_sMatrix34 creationPose() {
  const _sMatrix34 vehicle = g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit;
  // The offset is applied after the half turn, so it is measured in the turned frame: an offset of
  // (10, 0, 5) ends at (-10, 0, -5) in the vehicle's own axes.
  return vehicle * rotation(1, kPi) * translation(Dango::s_vCreateOffset);
}
_sVector3d vehiclePos() { return g_pVehicle != nullptr ? g_pVehicle->m_vPos : _sVector3d::zero; }

void faceVehicle(VrbObjModulePhysicsCore& body, float rate) {
  body.setLookAt(vehiclePos(), {0, 0, 1}, {0, 1, 0}, rate, 0.0f);
}
// Dropped from up to 400 above onto the ground, one radius high.
void land(VrbObjModulePhysicsCore& body) {
  body.m_fCollisionStartLength = kLandFrom;
  body.CollisionLand();
}
void moveLocal(_sMatrix34& m, const _sVector3d& local) {
  const auto& r = m.m;
  // Adds the local step along the matrix's own axes (its columns) and leaves the rotation alone.
  // The whole new position is worked out before m is written, so r still reads the old values.
  vrbAiSetPos(m, {r[0][3] + r[0][0] * local.x + r[0][1] * local.y + r[0][2] * local.z,
                  r[1][3] + r[1][0] * local.x + r[1][1] * local.y + r[1][2] * local.z,
                  r[2][3] + r[2][0] * local.x + r[2][1] * local.y + r[2][2] * local.z});
}

}  // namespace

VRBEnemyBase* new_Dango(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  const int variety = Dango::s_eVarietyCreate;
  auto* dango = new (std::nothrow) TEnemyDango(varietyRow(variety).model, matrix, option, Dango::kRootBone);
  if (dango == nullptr) return nullptr;
  dango->m_iVariety = variety;
  VrbObjModulePhysicsCore& body = dango->m_Core;
  dango->m_Line.setJointMode(0);
  dango->m_Line.setTwistMode(1);
  // Pins the head of the mass chain to the body by the address of its matrix, so the soft body
  // follows wherever the body goes. A soft body that came out without masses is left unattached.
  if (dango->m_Msd.m_iMassNum > 0 && dango->m_Msd.m_pMass[0] != nullptr) {
    dango->m_Msd.m_pMass[0]->setAttach(&body.m_matWorld, dango->taskHandle());
  }
  // Each draw has its own statement because C++ does not fix the order in which call arguments are
  // evaluated; this keeps the random sequence the same everywhere.
  const float r1 = rnd();
  const float r2 = rnd();
  // Replaces the values of init and gives each dango its own wobble: draws of 0.5 and 0.5 make
  // spring stiffness 3 and spring damping 16.
  dango->setPramAll(5.0f, 5.0f, 0.01f, Dango::s_fUkNormal, 2 + 2 * r1, 8 + 16 * r2);

  const _sMatrix34 p0 = creationPose();
  bool masses = true;
  if (variety == Dango::VARIETY_WHITE) {
    body.m_matWorld = p0;
    faceVehicle(body, 1.0f);
    land(body);
    dango->m_iAIMode = Dango::AIMODE_GATHER;
  } else if (variety == Dango::VARIETY_STAGE5) {
    _sMatrix34 point = _sMatrix34::unit;
    if (VRBEnemyArrange_getMatrix(&point, "nrm__dngz01", 8, 1000.0f) != 0) {
      // Only the position of the arranged point is used. The rotation stays identity, so the local
      // step below is a vertical one in the world.
      body.m_matWorld = translation(vrbAiPos(point));
      const _sVector3d p = vrbAiPos(body.m_matWorld);
      // Starts at p, so if the probe leaves it untouched the gap is 0 and the body just rises by
      // one radius.
      _sVector3d hit = p;
      body.getCollisionV({0, -100, 0}, 0x100, &hit, nullptr);
      const float gap = getVecLength({p.x - hit.x, p.y - hit.y, p.z - hit.z});
      // Puts the centre one radius above the ground: with radius 2 and ground found 10 below, the
      // step is 2 - 10 = -8.
      moveLocal(body.m_matWorld, {0, body.m_fCollisionR - gap, 0});
    } else {
      body.m_matWorld = p0;
    }
    faceVehicle(body, 0.9f);
    // Scatters the heading around the vehicle's direction: a draw of 0.5 leaves it, a draw of 0
    // turns it by a quarter turn.
    vrbAiTurnLocal(body.m_matWorld, 1, kPi * rnd() - kPi / 2);
    land(body);
    dango->m_iAIMode = Dango::AIMODE_GATHER;
  } else if (variety == 1 && gEnemyManager_getEnemyNumAll(1, -1) <= 1) {
    body.m_matWorld = p0;
    land(body);
    dango->m_iAIMode = Dango::AIMODE_ENTRY;
    masses = false;
  } else {
    body.m_matWorld = p0;
    const float r3 = rnd();
    const float r4 = rnd();
    // Done before facing, so the scatter lies along the axes of the creation pose and the look-at
    // starts from the final spot. Draws of 0.25 and 0.75 give x = -15 and, with s_fApperRandomMax
    // at 100, z = 50.
    moveLocal(body.m_matWorld, {60 * r3 - 30, 0, 2 * Dango::s_fApperRandomMax * r4 - Dango::s_fApperRandomMax});
    faceVehicle(body, 1.0f);
    const float r5 = rnd();
    // Turns by up to 0.2 pi (36 degrees) either way for draws from 0 to 1, so a group does not
    // face the vehicle in perfect alignment.
    vrbAiTurnLocal(body.m_matWorld, 1, 0.4f * kPi * r5 - 0.2f * kPi);
    land(body);
    dango->m_iAIMode = Dango::AIMODE_GATHER;
  }
  dango->reRegister(masses);
  // The masses still sit where init built them, around the origin. This shift has to come after
  // every placement and landing above, or the soft body would start away from its body and be
  // yanked toward it.
  dango->m_Msd.preTranslateAllMass(vrbAiPos(body.m_matWorld));
  return dango->enemy();
}

VRBEnemyBase* new_Dango(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_Dango(gEnemyManager_getCreateMatrixFromPos(position), option);
}
