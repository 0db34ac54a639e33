// The enemy set-up's script commands, its scripted camera targets and its
// watches.
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/database/SceneDatabase.h"
#include "game/enemy/EnemyArrange.h"
#include "game/enemy/EnemyArrangeData.h"
#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/boss/EnemyBossFactories.h"
#include "game/enemy/group/EnemyGroupFactories.h"
#include "game/enemy/plant/EnemyPlantFactories.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr char kTargetMark[] = "__q";
// The length of kTargetMark without its terminating zero; the two must change together, as the
// offsets into keys and bone names are built from it.
constexpr size_t kMarkLength = 3;
constexpr size_t kTagLength = 4;  // tenths of a percent of the course, after the mark

float word(const int* p, int n) { return std::bit_cast<float>(p[n]); }

// What processCameraTargetEA looks for and finds.
struct CamTargetSearch {
  // Borrowed from a string local to camTargetByKey, so it is valid during the callback pass and
  // not afterwards.
  const char* name = nullptr;  // the part of the key after the mark and its tag
  _sVector3d position = _sVector3d::zero;
  // The extra byte holds the terminating zero that atoi needs.
  char tag[kTagLength + 1] = {};
  bool found = false;
};

// A bone whose own name holds the name part: its place in the current
// area, and the tag after the mark in its name. A bone name without a whole
// tag after the mark is refused with its line.
void processCameraTargetEA(VRBArrangeArrayElem& point, int, void* user) {
  // Nothing ends the pass at a match, so each further one overwrites the result.
  auto* search = static_cast<CamTargetSearch*>(user);
  const std::string name = point.entry->bone->name.c_str();
  // Filtering by name first keeps unrelated points from being reported for lacking a mark.
  if (name.find(search->name) == std::string::npos) return;
  const size_t mark = name.find(kTargetMark);
  // Guards the copy of the tag below. In "ab__q0455" the mark is at 2, and 2 + 3 + 4 = 9
  // characters are needed, exactly its length.
  if (mark == std::string::npos || name.size() < mark + kMarkLength + kTagLength) {
    g_dbgConsole.errPrintf("illegal string for cam target[%s]\n", name.c_str());
    return;
  }
  // Bone matrices are local to their area, so the current area's offset is applied on the left;
  // without a stage manager the local place is used as it is.
  const _sMatrix34 offset = g_pStageManager != nullptr ? g_pStageManager->getNowOffsetMatrix() : _sMatrix34::unit;
  const _sMatrix34 world = offset * point.entry->bone->mtxLocal;
  search->position = {world.m[0][3], world.m[1][3], world.m[2][3]};
  std::memcpy(search->tag, name.c_str() + mark + kMarkLength, kTagLength);
  search->tag[kTagLength] = 0;
  search->found = true;
}

// The vehicle's place in its area's course, in percent.
float coursePercent(const acpVehicle& vehicle) {
  // A course without length gives 0 instead of a division by zero; 30 of 120 gives 25.
  return vehicle.m_fLastFrame > 0.0f ? vehicle.m_fDistance / vehicle.m_fLastFrame * 100.0f : 0.0f;
}

}  // namespace

// The key "boss__q0455head" splits into the pattern "boss" and the name "head". The key's own four
// tag characters are skipped unread: the tag that gets checked comes from the bone that was found.
bool VRBEnemySetup::camTargetByKey(const char* key, Vec3* out) {
  const std::string text = key != nullptr ? key : "";
  const size_t mark = text.find(kTargetMark);
  CamTargetSearch search;
  if (mark != std::string::npos && text.size() >= mark + kMarkLength + kTagLength) {
    const std::string pattern = text.substr(0, mark);
    const std::string name = text.substr(mark + kMarkLength + kTagLength);
    search.name = name.c_str();
    VRBEnemyArrange_processCallback(pattern.c_str(), processCameraTargetEA, &search);
    if (search.found && g_pVehicle != nullptr) {
      const int tenths = std::atoi(search.tag);
      const float percent = coursePercent(*g_pVehicle);
      // The check only reports; the target is used either way. A tag of 0455 is 455 tenths: a
      // vehicle at 46.25 percent gives 462, 7 apart and quiet, while 46.5 gives 465, 10 apart, and
      // prints the line.
      if (std::abs(static_cast<int>(percent * 10.0f) - tenths) > 9) {
        g_dbgConsole.errPrintf("cam_target %f (maybe %f) [%s]\n", static_cast<double>(tenths) * 0.1,
                               static_cast<double>(percent), text.c_str());
      }
    }
  } else {
    // Also a key whose mark has no whole tag after it.
    g_dbgConsole.errPrintf("illegal string for cam target[%s]\n", text.c_str());
    // The line above is printed even when this whole-key lookup then succeeds. A null key arrives
    // here as empty text and is kept out of the lookup.
    search.found = key != nullptr && VRBEnemyArrange_getPosition(&search.position, key, 1, TEnemyArrange::kFar) > 0;
  }
  // On failure the output is left untouched, so the caller must test the result before using it.
  if (!search.found) {
    g_dbgConsole.errPrintf("cannot find arrange[%s]\n", text.c_str());
    return false;
  }
  *out = search.position;
  return true;
}

void VRBEnemySetup::camTarget(const int* p) {
  const char* key = nullptr;
  // The key kind and the entry are sent as floats and truncated, so a word holding 24.0 selects
  // kind 24. Words 1 to 3 are passed on as plain integers.
  VRBEnemyArrange_getStrKey(static_cast<int>(word(p, 6)), static_cast<int>(word(p, 5)), &key, nullptr);
  Vec3 position;
  if (!camTargetByKey(key, &position)) return;
  gEnemyManager_addCamTarget(position, static_cast<int>(word(p, 7)), word(p, 4), p[1], p[2], p[3]);
}

// Word 0 selects the command: the non-negative cases go to a species' own handler, the negative
// ones to the manager, the enemy base, the stage or the camera. An unknown number does nothing.
void VRBEnemySetup::runCom0(const int* p) {
  // The handlers get copies of words 1 to 7, so whatever they write there does not reach the
  // receiver's record.
  int ip[3] = {p[1], p[2], p[3]};
  float fp[4] = {word(p, 4), word(p, 5), word(p, 6), word(p, 7)};
  const int a = ip[0], b = ip[1];
  switch (p[0]) {
    case 8:
      EnemyHorseflyCommand(ip, fp);
      break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
      // Five numbers share this handler, which is not passed word 0 and so cannot tell them apart
      // by it.
      EnemySpiderCommand(ip, fp);
      break;
    case 22:
      EnemyBossSpiderCommand(ip, fp);
      break;
    case 24:
      EnemyBossPlantCommand(ip, fp);
      break;
    case -1:
      gEnemyManager_killEnemyAll(nullptr);
      // Without this the refill later in the same calc could replace the enemies just killed.
      m_iRefill = 0;
      break;
    case -2:
      gEnemyManager_killEnemyGroup(a);
      m_iRefill = 0;
      break;
    case -3:
      gEnemyManager_setAttackPositionForceCamera(a != 0);
      break;
    case -4:
      VRBEnemyBase::beginMaxInAttackNum(a);
      break;
    case -5:
      VRBEnemyBase::endMaxInAttackNum();
      break;
    case -6:
      camTarget(p);
      break;
    case -7:
      gEnemyManager_delCamTargetAll();
      break;
    case -8:
      gEnemyManager_delCamTargetByGroupID(a);
      break;
    case -9:
      gEnemyManager_setMaxInAttackAll(a, b);
      break;
    case -10:
      VRBEnemyBase::beginGroupID(a);
      break;
    case -11:
      VRBEnemyBase::endGroupID();
      break;
    case -12:
      gEnemyManager_setCameraPriority(a, b);
      break;
    case -13:
      gEnemyManager_setMaxInAttackNum(a);
      break;
    case -14:
      // Zero and negative values are all passed on as -1, so 0 becomes -1 while 2.5 goes through
      // unchanged.
      gEnemyManager_setAttackPositionFormation(a, fp[0] > 0.0f ? fp[0] : -1.0f);
      break;
    case -15:
      if (g_pStageManager != nullptr) g_pStageManager->FakeBGDispBegin(a, fp);
      break;
    case -16:
      if (g_pStageManager != nullptr) g_pStageManager->FakeBGDispEnd();
      break;
    case -17:
      // Unlike -1 and -2, this leaves the refill budget alone, so an active wave can go on adding
      // enemies.
      gEnemyManager_killEnemyAllByCharaID(a);
      break;
    case -18:
      gEnemyManager_setMaxToAttackAll(a, b);
      break;
    case -19:
      gEnemyManager_setMinIntInAttack(a);
      break;
    case -20:
      gEnemyManager_setMinIntToAttack(a);
      break;
    case -21:
      // The script supplies the first three values; the last two are fixed here.
      gEnemyManager_setAttackPositionParam(fp[0], fp[1], fp[2], 180.0f, 130.0f);
      break;
    case -22: {
      // The viewing direction: the inverse view's z axis, negated.
      const _sMatrix34* view = gEnemyManager_getViewMatrixInv();
      const _sVector3d look = view != nullptr ? _sVector3d{-view->m[0][2], -view->m[1][2], -view->m[2][2]}
                                              : _sVector3d::zero;
      gEnemyManager_beginSeatCtrlByCamera(look, fp[0], fp[1], fp[2]);
      break;
    }
    case -23:
      gEnemyManager_endSeatCtrlByCamera();
      break;
    case -24:
      // The speed travels in a float word and loses its fraction: 2.9 is passed as 2.
      gEnemyManager_setSeatCtrlSpd(static_cast<int>(fp[0]));
      break;
    case -25:
      gEnemyManager_setSeatCtrlByCamera(true);
      break;
    case -26:
      if (g_pAutoCamera != nullptr) g_pAutoCamera->setTargetEnable(a != 0);
      break;
    default:
      break;
  }
}

// Runs after runCom0 within a frame, so when both carry -3 the setting made here is the one that
// stays.
void VRBEnemySetup::runCom1(const int* p) {
  switch (p[0]) {
    case -3:
      gEnemyManager_setAttackPositionForceCamera(p[1] != 0);
      break;
    case -2:
      gEnemyManager_killEnemyGroup(m_iWaveSize);
      m_iRefill = 0;
      break;
    case -1:
      gEnemyManager_killEnemyAll(nullptr);
      m_iRefill = 0;
      break;
    default:
      break;
  }
}

void VRBEnemySetup::startWatch(int command, const int* p) {
  m_iWatchType = p[0];
  m_iWatchValue = p[1];
  // Command 2 keeps the base of an earlier watch, so deaths go on counting from there: with base
  // 10 and a value of 5, the watch holds once the total reaches 15, however many had died when
  // command 2 arrived.
  if (command == 1) m_iWatchBase = gEnemyManager_getTotalEnemyNumDeath();
  m_pEventWatch->ownerState = 2;
}

// Call this once a frame, because type 2 counts down inside the test. Types 6 to 8 read the
// receiver's words afresh each time, while the types with a stored limit use the one kept by
// startWatch. An unknown type does not hold, so that watch runs until another command replaces it.
bool VRBEnemySetup::watchHolds() {
  const int* p = m_pEventWatch->p;
  switch (m_iWatchType) {
    case 0:
      return gEnemyManager_getEnemyNumAlive() <= m_iWatchValue;
    case 1:
    case 4:
      // With a base of 40 and a value of 3 this holds from a total of 43 deaths on.
      return gEnemyManager_getTotalEnemyNumDeath() - m_iWatchBase >= m_iWatchValue;
    case 2:
      // A value of 3 holds on the third test, the command's own frame being the first; 0 or 1
      // holds at once.
      return --m_iWatchValue <= 0;
    case 3:
      return gEnemyManager_getEnemyNumAll() <= m_iWatchValue;
    case 5:
      return !EnemyHorseflyIsGroupExist();
    case 6:
      // Word 1 is taken by the group here, so the limit moves to word 2.
      return gEnemyManager_getEnemyNumByGroupID(p[1], true) <= p[2];
    case 7:
      return VRBEnemyBase::getInAttackNum() <= p[1];
    case 8:
      return VRBEnemyBase::getToAttackNum() <= p[1];
    default:
      return false;
  }
}
