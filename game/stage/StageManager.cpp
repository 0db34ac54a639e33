/*
 * Keeps a window of areas around the vehicle, in eight slots that are reused as a ring, and runs
 * the stage's per-frame logic on it. init picks the area list, empties and refills the slots, then
 * hands the vehicle its course. exec takes the vehicle's distances first, because the branch
 * decision and the events depend on them, and reads the manager's own command receivers last. put
 * draws from the same slots and display flags. The free functions at the end search scene
 * databases by part of a name.
 */
#include "game/stage/StageManager.h"

#include "engine/database/SceneDatabase.h"
#include "game/collision/CollisionModule.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageTable.h"

VRBStageManager* g_pStageManager = nullptr;

namespace {

// "vrbStageCourseNext"'s command that re-bases the ring.
constexpr s32 kCommandRebase = 3;

// Area lists installed in place of the stage content's (setStageDataTbl).
const _sm_stage_data_tbl* const* s_stageTables[VRBStageManager::kStageTables] = {};

// The length of a text up to its first NUL or line feed.
int lineLength(const char* text) {
  int n = 0;
  while (text[n] != '\0' && text[n] != '\n') ++n;
  return n;
}

}  // namespace

namespace {

// The vehicle's end of a spline: the area change of the stage manager alive.
void vehicleAtAreaEnd() {
  // The destructor leaves this hook installed in acpVehicle, so a call made after the manager is
  // gone ends at the null test.
  if (g_pStageManager != nullptr) g_pStageManager->nextArea();
}

}  // namespace

VRBStageManager::VRBStageManager() {
  acpVehicle::s_pfnNextArea = &vehicleAtAreaEnd;
  // Must precede the new_EventModule calls, since receivers belong to the lists of the manager
  // this pointer names.
  g_pStageManager = this;
  m_pEventStageManager = new_EventModule("vrbStageManager");
  m_pEventStageDisp = new_EventModule("vrbStageDisp");
  m_pEventCourseNext = new_EventModule("vrbStageCourseNext");
}

VRBStageManager::~VRBStageManager() {
  // Remembered so that deleting an older manager while a newer one is current gives the pointer
  // back to the newer one at the end.
  VRBStageManager* const current = g_pStageManager;
  // The receivers and entries unlink themselves from g_pStageManager's lists.
  g_pStageManager = this;
  delete_EventModule(m_pEventStageManager);
  delete_EventModule(m_pEventStageDisp);
  delete_EventModule(m_pEventCourseNext);
  while (m_waitList.head != nullptr) delete static_cast<VRBWaitEventList*>(m_waitList.head);
  for (AreaSlot& slot : m_areaSlot) {
    delete slot.pGround;
    slot.pGround = nullptr;
  }
  // An owner that outlives the manager must find its receiver unlinked, not
  // linked into a list that is gone.
  while (head != nullptr) {
    auto* receiver = static_cast<VRBEventModule*>(head);
    g_dbgConsole.errPrintf("receiver [ %s ] still linked as the stage manager ends: unlinked\n",
                           receiver->name != nullptr ? receiver->name : "");
    // del moves head on, which ends the loop. The receiver is unlinked but not deleted, as it
    // still belongs to its owner.
    del(receiver);
  }
  g_pStageManager = current == this ? nullptr : current;
}

void VRBStageManager::init(int stage, int area) {
  // Tested before anything is changed, so a refused stage number leaves the stage already set up
  // as it was.
  if (getStageDataTbl(stage) == nullptr) {
    g_dbgConsole.errPrintf("stage %d refused: stages are 0-8\n", stage);
    return;
  }
  // A null pArea marks a slot empty. The current slot must be empty here, or setAreaData would
  // chain the new stage from the old stage's placement instead of the start matrix.
  for (AreaSlot& slot : m_areaSlot) {
    slot.pArea = nullptr;
    delete slot.pGround;
    slot.pGround = nullptr;
  }
  m_fNowDist = m_fOldDist = m_fNowPer = m_fOldPer = 0.0f;
  m_iWaitCount = 0;
  m_iCourseNextHold = 0;
  m_iNowCourse = m_iNextCourse = 0;
  m_iCourseReq = -1;
  m_iNowSlot = 0;
  m_iStage = stage;
  m_iArea = area;
  m_pStageDataTbl = getStageDataTbl(stage);
  int areas = 0;
  while (m_pStageDataTbl[areas] != nullptr) ++areas;
  // The list is counted up to its null entry before it is indexed. With 5 areas, index 4 is used
  // as given, while 5 or -1 falls back to entry 0.
  m_pNowArea = m_pStageDataTbl[area >= 0 && area < areas ? area : 0];
  init_tbl();
  m_lod.FakeBGDispSet(stage);
  if (m_lod.m_bLOD) m_lod.LODInitSet(stage);
  // The current slot is placed here first, because the areas behind are chained from it and
  // handVehicle passes on its matrix.
  setAreaData();
  setAreaDataBefore();
  // setAreaData placed the quads while the slots behind were still empty.
  m_lod.LODSet(ringView());
  handVehicle();
  VRBEnemyArrange_setStage(stage);
}

void VRBStageManager::exec() {
  if (g_pVehicle != nullptr) {
    setCourseWindow(g_pVehicle->m_fDistance, g_pVehicle->m_fDistanceLast, g_pVehicle->m_fLastFrame);
  }
  check_course_change();
  // Runs before the two command readers below, so a record delivered to the manager's own
  // receivers takes effect in the same frame.
  event_manager();
  eventCourseChange();
  takeDisp();
}

void VRBStageManager::put() {
  if (g_pFNScene != nullptr && !g_pFNScene->m_bIdle) return;
  if (g_ctxDebug.isDrawPaused()) return;
  // n is an offset, not a slot number. With m_iNowSlot 3, n = 7 gives (3 + 7 + 8) % 8 = 2, the
  // slot just behind, which matches m_bDisp[7].
  for (int n = 0; n < kAreaSlots; ++n) {
    const AreaSlot& slot = m_areaSlot[slotAt(n)];
    if (!m_bDisp[n] || slot.pArea == nullptr) continue;
    for (int i = 0; i < slot.iTreeNum; ++i) slot.tree[i].addScene(static_cast<ov::_sSceneManager*>(nullptr));
  }
  m_lod.LODDraw();
  m_lod.FakeBGDisp(ringView());
}

VRBStageRingView VRBStageManager::ringView() const {
  VRBStageRingView view;
  // area and offset are filled by slot number, but disp is ordered by offset from the current
  // slot, so a reader needs nowSlot to pair them. The offsets are pointers into the slots and
  // follow later placements.
  for (int s = 0; s < kAreaSlots; ++s) {
    view.area[s] = m_areaSlot[s].pArea;
    view.offset[s] = &m_areaSlot[s].mtxOffset;
  }
  view.nowSlot = m_iNowSlot;
  view.disp = m_bDisp;
  return view;
}

const char* VRBStageManager::get_area_name(int n) const {
  if (n < -3 || n > 3) return nullptr;
  const _sm_stage_data_tbl* area = m_areaSlot[slotAt(n)].pArea;
  return area != nullptr ? area->partName : nullptr;
}

const ov::_sSerial::_sMatrix34& VRBStageManager::getOffsetMatrixByAreaID(unsigned long id) const {
  for (const AreaSlot& slot : m_areaSlot) {
    // The first slot with the id ends the search even if it is empty. A slot not yet placed
    // carries id 0.
    if (slot.uAreaID != id) continue;
    if (slot.pArea != nullptr) return slot.mtxOffset;
    g_dbgConsole.printf("???? off_mat??\n");
    return ov::_sSerial::_sMatrix34::unit;
  }
  return ov::_sSerial::_sMatrix34::unit;
}

void VRBStageManager::course_change(int branch) {
  if (branch < 0 || branch > 3) {
    g_dbgConsole.errPrintf("course branch %d refused: branches are 0-3\n", branch);
    return;
  }
  // There is room for one request, so a newer one replaces one still pending.
  m_iCourseReq = branch;
}

void VRBStageManager::eventCourseChange() {
  const s32 command = m_pEventCourseNext->command;
  m_pEventCourseNext->command = VRBEventModule::IDLE;
  // A count of 0 or less cancels a running hold, since calcCourseChangeByNextArea then returns at
  // once.
  if (command == VRBEventModule::COMMAND_FIRE) m_iCourseNextHold = m_pEventCourseNext->p[0];
  if (command == kCommandRebase) resetAreaData();
}

void VRBStageManager::calcCourseChangeByNextArea() {
  if (m_iCourseNextHold <= 0) return;
  const s32 was = m_iCourseNextHold--;
  // A hold of 3 passes two area changes, going to 2 and then 1, and requests the branch at the
  // third. With no enemy alive it does so at the next change, whatever count is left.
  if (was == 1 || gEnemyManager_getEnemyNumAlive() == 0) {
    course_change(1);
    m_pEventStageManager->reply = VRBEventModule::REPLY_RELEASE;
    m_iCourseNextHold = 0;
  }
}

void VRBStageManager::takeDisp() {
  const s32 command = m_pEventStageDisp->command;
  // Cleared before the test, so any other command is dropped rather than kept for the next frame.
  m_pEventStageDisp->command = VRBEventModule::IDLE;
  if (command != VRBEventModule::COMMAND_FIRE) return;
  const s32* p = m_pEventStageDisp->p;
  // Ahead fills indices 0 to 3 and behind fills 7 down to 4, so the halves never overlap. Words 2
  // and 1 show indices 0, 1 and 7.
  for (int n = 0; n < 4; ++n) {
    m_bDisp[n] = p[0] > n;
    m_bDisp[kAreaSlots - 1 - n] = p[1] > n;
  }
  m_bFarDisp = (p[2] & 1) != 0;
  m_lod.LODSet(ringView());
}

const _sm_stage_data_tbl* const* VRBStageManager::getStageDataTbl(int stage) {
  if (stage < 0 || stage >= kStageTables) return nullptr;
  return s_stageTables[stage] != nullptr ? s_stageTables[stage] : tbl_stage[stage];
}

void VRBStageManager::setStageDataTbl(int stage, const _sm_stage_data_tbl* const* areas) {
  // init copies the list pointer, so installing a list here does not alter m_pStageDataTbl of a
  // stage already set up.
  if (stage >= 0 && stage < kStageTables) s_stageTables[stage] = areas;
}

int sh(const char* pattern, const char* text) {
  if (pattern == nullptr || text == nullptr) return -1;
  const int p = lineLength(pattern), t = lineLength(text);
  // The bound keeps the comparison inside the text and skips the loop for a pattern longer than
  // it. Pattern "03" in "ab03a" tries positions 0 to 3 and is found at 2.
  for (int at = 0; at + p <= t; ++at) {
    int i = 0;
    while (i < p && text[at + i] == pattern[i]) ++i;
    if (i == p) return at;
  }
  return -1;
}

namespace {

// Calls `hit` with the index of every record of the database (skeletons or
// shape headers, through `count` and `get`) whose name contains the pattern,
// until it returns true.
template <class Count, class Get, class Hit>
void forEachNamed(ov::_sSerial::_sSceneDatabase* database, const char* pattern, Count count, Get get, Hit hit) {
  if (database == nullptr) return;
  const int n = count(database);
  for (int i = 0; i < n; ++i) {
    const auto* record = get(database, i);
    // Skipped records still use up an index, so the value given to hit is the record's own index
    // in the database.
    if (record == nullptr) continue;
    const char* name = record->name.c_str();
    // hit runs only on a match. firstNamed returns true to stop there, while countNamed returns
    // false to see the remaining records.
    if (sh(pattern, name != nullptr ? name : "") >= 0 && hit(i)) return;
  }
}

template <class Count, class Get>
int firstNamed(ov::_sSerial::_sSceneDatabase* database, const char* pattern, Count count, Get get) {
  int first = -1;
  forEachNamed(database, pattern, count, get, [&](int i) {
    first = i;
    return true;
  });
  return first;
}

template <class Count, class Get>
int countNamed(ov::_sSerial::_sSceneDatabase* database, const char* pattern, Count count, Get get) {
  int n = 0;
  forEachNamed(database, pattern, count, get, [&](int) {
    ++n;
    return false;
  });
  return n;
}

int shapeCount(ov::_sSerial::_sSceneDatabase* db) { return db->getShapeHeaderNumber(); }
const ov::_sSerial::_sShapeHeader* shapeAt(ov::_sSerial::_sSceneDatabase* db, int i) { return db->getShapeHeader(i); }
int skeletonCount(ov::_sSerial::_sSceneDatabase* db) { return db->getSkeletonNumber(); }
const ov::_sSerial::_sSkeleton* skeletonAt(ov::_sSerial::_sSceneDatabase* db, int i) { return db->getSkeleton(i); }

}  // namespace

int getShapeNo(ov::_sSerial::_sSceneDatabase* database, const char* pattern) {
  return firstNamed(database, pattern, shapeCount, shapeAt);
}

int getShapeNum(ov::_sSerial::_sSceneDatabase* database, const char* pattern) {
  return countNamed(database, pattern, shapeCount, shapeAt);
}

int getSkeletonNo(ov::_sSerial::_sSceneDatabase* database, const char* pattern) {
  return firstNamed(database, pattern, skeletonCount, skeletonAt);
}

int getSkeletonNum(ov::_sSerial::_sSceneDatabase* database, const char* pattern) {
  return countNamed(database, pattern, skeletonCount, skeletonAt);
}

void VRBStageManager::setDisp(int front, int back, bool far, bool sky) {
  // Counts 3 and 2 show indices 0 to 2, 7 and 6, the same pattern m_bDisp starts with. Counts
  // above 4 act as 4, negative ones as 0.
  for (int n = 0; n < 4; ++n) {
    m_bDisp[n] = n < front;
    m_bDisp[kAreaSlots - 1 - n] = n < back;
  }
  m_bFarDisp = far;
  m_bSkyDisp = sky;
}
