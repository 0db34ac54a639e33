// The sound-test water spider: set-up and placement, its frame with the
// debug drive and the two sound-test buttons, its sounds and its end; the
// free angle functions beside it.
#include "game/enemy/group/EnemySpiderWC.h"

#include <cmath>
#include <cstdio>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "engine/math/Random.h"
#include "game/collision/CollisionData.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/input/Interface.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

// A table position is lifted this far before its ground check: a height of -15 becomes 985.
constexpr float kWcProbeHeight = 1000.0f;

_sVector3d wcTranslation(const _sMatrix34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }

// Turns local +z to (sin a, 0, cos a), so a yaw taken as atan2(dx, dz) points +z along (dx, dz).
_sMatrix34 wcRotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
}

// Positive angles tip local +z downward, to (0, -sin a, cos a).
_sMatrix34 wcRotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return {{{1, 0, 0, 0}, {0, c, -s, 0}, {0, s, c, 0}}};
}

_sVector3d wcRotate(const _sMatrix34& m, const _sVector3d& v) {
  return {m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z, m.m[1][0] * v.x + m.m[1][1] * v.y + m.m[1][2] * v.z,
          m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z};
}

_sVector3d wcTransform(const _sMatrix34& m, const _sVector3d& v) {
  const _sVector3d r = wcRotate(m, v);
  return {r.x + m.m[0][3], r.y + m.m[1][3], r.z + m.m[2][3]};
}

void wcSetTranslation(_sMatrix34& m, const _sVector3d& t) {
  m.m[0][3] = t.x;
  m.m[1][3] = t.y;
  m.m[2][3] = t.z;
}

}  // namespace

// --- construction and end ---------------------------------------------------

std::string TEnemySpiderWC::creationText() {
  // Two ints take at most 11 characters each, so the longest text is 37 characters and its end
  // mark: 64 is enough.
  char text[64];
  std::snprintf(text, sizeof text, ", index %d group %d", EnemySpiderWC_Index, EnemySpiderWC_Group);
  return text;
}

TEnemySpiderWC::TEnemySpiderWC(const _sMatrix34& matrix, const VRBEnemyOptionData* option)
    : VRBEnemySpecies(EnemySpiderWCData) {
  // init reads the two static choices, so they are cleared only after it; the next creation then
  // has no choice unless one is written again.
  init(matrix, option);
  EnemySpiderWC_Group = -1;
  EnemySpiderWC_Index = -1;
}

TEnemySpiderWC::~TEnemySpiderWC() {
  vrbAudio_release3d_keep_add_base(soundHandle, false);
  // Stopping the channel alone would keep it reserved for good: every
  // spider made would use one up.
  if (osqChannel >= 0) {
    test_request_osq_locked(osqChannel, "", -1, 0, 0, false);
    test_release_osq_handle(osqChannel);
  }
}

void TEnemySpiderWC::init(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  tableGroup = EnemySpiderWC_Group;
  tableIndex = EnemySpiderWC_Index;
  // Collision module, kind 30, model, sequences, pose, joints, names.
  initModel(matrix);
  // It stands on water, like the other water creatures.
  m_Collision.m_CheckModule.m_iType |= kWaterSurface;
  m_Modules.m_CameraModule.resetPriority();
  initOptions(option);
  attachProcs();
  m_Modules.m_SOModule.m_bRootMotionOff = true;

  // placeFromTable checks the upper bound and the index but relies on this test to keep negative
  // groups out. Its result isn't needed, as the pose is replaced below.
  if (tableGroup >= 0) placeFromTable(tableGroup, tableIndex);

  // The creation matrix's place wins over the table's, facing along the
  // world axes.
  position = wcTranslation(matrix);
  angle = _sVector3d::zero;
  // Both angles are 0 here, so this is the identity. It is stored because
  // ebProcessTransformPreFunc undoes it on its first run.
  rotation = wcRotY(angle.y) * wcRotX(angle.x);
  _sMatrix34 world = rotation;
  wcSetTranslation(world, position);
  m_Modules.m_SOModule.setWorldMatrix(&world);
  m_Modules.m_MoveModule.m_vPos = position;

  soundHandle = vrbAudio_get3d_keep_add_base();
  osqChannel = test_get_osq_handle();
}

bool TEnemySpiderWC::placeFromTable(int group, int index) {
  if (group >= kSpiderWCPosTables || index < 0 || index >= pos_table_all[group].count) {
    g_dbgConsole.errPrintf("TEnemySpiderWC: no position %d in table %d: not placed\n", index, group);
    return false;
  }
  const _sMatrix34& area = g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : _sMatrix34::unit;
  _sVector3d p = wcTransform(area, pos_table_all[group].positions[index]);
  p.y += kWcProbeHeight;
  if (m_Collision.m_CheckModule.getCollisionV(p) != 0) p.y = nlGetColliPos().y;
  _sMatrix34 pose = wcRotY(get_to_camera_angleY(p, 0));
  wcSetTranslation(pose, p);
  m_Modules.m_SOModule.setWorldMatrix(&pose);
  m_Modules.m_MoveModule.m_vPos = p;
  return true;
}

VRBEnemyBase* new_EnemySpiderWC(const _sMatrix34& matrix, const VRBEnemyOptionData* option) {
  return new TEnemySpiderWC(matrix, option);
}

VRBEnemyBase* new_EnemySpiderWC(const _sVector3d& position, const VRBEnemyOptionData* option) {
  return new_EnemySpiderWC(gEnemyManager_getCreateMatrixFromPos(position), option);
}

// --- the frame ----------------------------------------------------------------

void TEnemySpiderWC::calc() {
  m_Modules.calc();
  vrbAudio_update3d_keep_add_base(soundHandle, position);
}

void TEnemySpiderWC::ebProcessAIFunc() {
  // Without a model tree there is no matrix to read, and position keeps its last value.
  if (m_Modules.m_SOModule.getTree(0) == nullptr) return;
  position = wcTranslation(*m_Modules.m_SOModule.getWorldMatrix(0));
}

void TEnemySpiderWC::ebProcessTransformPreFunc() {
  VRBEnemyMoveModule& mover = m_Modules.m_MoveModule;
  // The move is built up anew on each call; y stays 0, so the keys add no vertical move.
  mover.m_vMove = _sVector3d::zero;

  _sVector3d move, turn;
  debug_enemy_drive_keyboard(move, turn, kDebugPort);
  angle.y += turn.y;  // the pitch keys have no effect

  if (_sInterface::checkTrgOn(kDebugPort, kCueButton)) {
    vrbAudio_request3d_id_add_base(soundHandle, static_cast<vud::ULong>(debug_cue_id), 0, position, false, false);
  }
  if (osqChannel >= 0 && _sInterface::checkTrgOn(kDebugPort, kOsqButton)) {
    test_request3d_osq_locked(osqChannel, debug_osq_file_name, -1, 0, false, position);
  }

  // The yaw already includes this frame's turn, so the move follows the new facing: at a yaw of
  // pi/2 a move of (0, 0, 1) becomes (1, 0, 0).
  const _sMatrix34 r = wcRotY(angle.y) * wcRotX(angle.x);
  const _sVector3d along = wcRotate(r, move);
  mover.m_vMove.x += along.x;
  mover.m_vMove.z += along.z;

  // Turn in place by the change of yaw: last frame's rotation undone, the
  // new one applied; the move step then puts the translation back.
  VRBEnemySOModule& so = m_Modules.m_SOModule;
  if (so.getTree(0) != nullptr) {
    _sMatrix34 undo;
    undo.setInverse34(rotation);
    // Read right to left: undo strips the old yaw from the world matrix, r puts the new one on,
    // and the rest of the pose stays. Going from 0.5 to 0.5625 turns it by 0.0625. The translation
    // is turned about the origin too: under a quarter turn (10, 0, 0) becomes (0, 0, -10).
    const _sMatrix34 world = r * undo * *so.getWorldMatrix(0);
    so.setWorldMatrix(&world);
  }
  // Must follow the undo above, which needs the old value; the next frame undoes this one.
  rotation = r;
}

int TEnemySpiderWC::getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) {
  switch (static_cast<int>(item)) {
    case 0: return 0x012F4205;  // first frame
    case 2: return 0x00FF4206;  // attack
    case 5:
    case 6:
    case 7: return 0x00FF4209;  // hits taken
    // The low random bit picks one of two codes, 0x0432420E or 0x0432420F.
    case 12: return 0x0432420E + static_cast<int>(ov::_sRandom::getRandMT_U32() & 1u);  // death
    default: return -1;
  }
}

// --- shared angles ----------------------------------------------------------

float get_to_camera_angleY(const _sVector3d& p, int /*n*/) {
  const acpCamera* camera = VRBEnemyBase::getCamera(2);
  // The inverse view matrix maps camera space to the world, so its last column is the camera's
  // position.
  const float cx = camera != nullptr ? camera->m_mtxViewInv.m[0][3] : 0.0f;
  const float cz = camera != nullptr ? camera->m_mtxViewInv.m[2][3] : 0.0f;
  return std::atan2(cx - p.x, cz - p.z);
}

float get_angY_with_distance(int /*n*/, const _sVector3d& from, const _sVector3d& offset, float& distance,
                             int mode) {
  const _sMatrix34& vehicle = g_pVehicle != nullptr ? g_pVehicle->m_mtxPlaced : _sMatrix34::unit;
  _sMatrix34 frame = vehicle;
  // With from at the origin, the vehicle at (0, 0, 10) and an offset of (0, 0, 5), a negative mode
  // gives a frame yaw of 0 and a target of (0, 0, 15): distance becomes 15 and the returned yaw is
  // 0.
  if (mode < 0) {
    const _sVector3d b = wcTranslation(vehicle);
    frame = wcRotY(std::atan2(b.x - from.x, b.z - from.z));
    wcSetTranslation(frame, b);
  }
  const _sVector3d t = wcTransform(frame, offset);
  // Height is left out of both results. A target straight above or below gives distance 0 and yaw
  // 0.
  const float dx = t.x - from.x, dz = t.z - from.z;
  distance = std::sqrt(dx * dx + dz * dz);
  return std::atan2(dx, dz);
}
