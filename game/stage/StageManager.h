// VRBStageManager (g_pStageManager): the stage's course, its areas and the
// stage events of the current area.
//
// A stage is a graph of course areas (_sm_stage_data_tbl): each area names a
// model part, a ground collision grid, up to four course splines with the
// area each leads to, and its stage events. The manager keeps the current
// area and its neighbours built in a ring of eight area slots: offsets 0 to
// 3 ahead, -1 to -4 behind (offset 4 and -4 are one slot). A slot holds up
// to sixteen model trees (the area's skeletons whose names contain its part
// name), the area's ground module, its offset matrix (where the area lies in
// the world) and an area id that changes whenever the slot is placed anew.
// Areas are chained by their link transforms: the position and rotation of
// the first scene node of the course spline that leads on, so the area that
// follows an area placed at M lies at M * A.
//
// The manager is also the list of stage-event receivers (VRBEventModule,
// oldest first); every frame exec takes the vehicle's window on the course,
// applies a pending branch request, and event_manager fires the records of
// the current area's table that lie in the window, delivers them to the
// receivers of their names, and runs the wait list that holds records until
// the waits open before them are released (see game/stage/EventModule.h).
// Its own receiver "vrbStageManager" takes the releases: 7 written into its
// reply word releases one wait; "vrbStageDisp" switches the slots shown and
// "vrbStageCourseNext" holds a branch or re-bases the ring.
//
// Files come through the bank manager (g_pBankManager): a missing model
// database leaves a slot without trees, a missing course spline (or one
// without scene nodes) gives the identity link transform; the bank manager
// says "cannot find" either way. Ground modules are made by the ground maker
// (setGroundMaker), by default the land module of the area's collision
// division, which answers the collision manager's queries in the slot's
// placement; a division that cannot be had leaves that module answering
// nothing (the land module says so).
//
// The vehicle (g_pVehicle) gets the current area's course spline and area
// matrix at init and at every area change, and calls nextArea at the end of
// its spline. Its course distances of this frame and the last one, over its
// spline's last frame, are the window of each frame; without a vehicle the
// window stays as setCourseWindow left it.
//
// The free functions sh, getShapeNo, getShapeNum, getSkeletonNo and
// getSkeletonNum find patterns in texts and in the shape headers and
// skeletons of a scene database.
//
// The level-of-detail quads and the fake background (game/stage/StageLOD.h)
// are the manager's m_lod, fed with a view of the ring: init loads them,
// every placement of the ring and every display change recomputes the
// quads, put draws both after the slots.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Tree.h"
// The frame-buffer stage copy's entry points (new_FakeStage,
// delete_FakeStage), which the play loop calls as a stage starts and ends.
#include "game/presentation/FakeStage.h"
#include "game/shell/util/LinkList.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageLOD.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial
class VRBCollisionModule;
namespace ixo {
class AnimDatabase;
}  // namespace ixo

class VRBStageManager : public acpLinkListManager {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;
  static constexpr int kAreaSlots = 8;
  static constexpr int kTreesPerSlot = 16;
  static constexpr int kStageTables = 9;  // stage indices 0-8

  // Stores itself in g_pStageManager and links its own receivers; every
  // slot empty.
  VRBStageManager();
  // Deletes its own receivers, every slot's ground module and the wait
  // list, unlinks every receiver still in its list (a console line names
  // each), and clears g_pStageManager when it names this manager.
  virtual ~VRBStageManager();
  VRBStageManager(const VRBStageManager&) = delete;
  VRBStageManager& operator=(const VRBStageManager&) = delete;

  // Sets up a stage 0-8 (another is refused on the console): its area list,
  // the current area (entry `area` of the list; the first one for an index
  // outside it), every record of every area armed (init_tbl), the window 0,
  // no waits, no hold and no branch request; the ring placed ahead
  // (setAreaData) and behind (setAreaDataBefore) from the start matrix; the
  // vehicle given the current area's first course spline and the current
  // slot's offset matrix; the enemy arrangement told the stage.
  void init(int stage, int area);
  // One frame while the game is not paused: the window from the vehicle
  // (see setCourseWindow), a pending branch request (check_course_change), the
  // stage events (event_manager), then the commands of
  // "vrbStageCourseNext" (eventCourseChange) and "vrbStageDisp".
  void exec();
  // One frame, also while paused: queues the trees of every shown slot that
  // holds an area, then the level-of-detail quads and the fake background,
  // unless a story scene is being started or shown, or the debug context's
  // draw stop holds.
  void put();

  // Called by the vehicle at the end of the current area's spline: the
  // hold's step, the records left in the area fire, the next area (on the
  // current selection) becomes current in the next slot, the ring is placed
  // anew and the vehicle gets its spline and area matrix. Without a next
  // area the area stays current (said on the console) and the vehicle gets
  // the same spline and matrix again.
  void nextArea();
  // Stores a course-branch request 0-3 (others are refused on the console).
  void course_change(int branch);
  // Applies a pending branch request: before the threshold (90 % of the
  // area, 50 % on stage 1 in a part "03a") the current area takes it, else
  // the next area does; a request neither can take stays pending.
  void check_course_change();
  // "vrbStageCourseNext": command 1 sets the course-next hold to word 0
  // (area changes left); command 3 re-bases the ring (resetAreaData). The
  // command is taken either way.
  void eventCourseChange();
  // The hold's step at an area change: lowered by one while above 0; when
  // it was 1, or no enemy is alive, branch 1 is requested, one wait is
  // released and the hold ends.
  void calcCourseChangeByNextArea();

  // Places the current area and the three ahead, chained from the current
  // slot's offset matrix (the start matrix when that slot is empty).
  void setAreaData();
  // Places the three areas behind the current one: each the first area of
  // the stage's list that leads to the one after it.
  void setAreaDataBefore();
  // Builds slot `slot` for area `area`: its trees and its ground module.
  void setAreaTbl(int slot, const _sm_stage_data_tbl* area);
  // Re-bases the world on the current area: the current slot at the start
  // matrix, every slot ahead and behind chained from it with new ids; the
  // vehicle takes the new area matrix and is reset.
  void resetAreaData();

  // The window of this frame, which exec takes from the vehicle: its
  // course position now and in the last frame (course frames; the last one
  // is 0 in the frame it entered the area) and the area's course length
  // (the spline's last frame). The percents are positions / length x 100; a length of 0 or less gives 0 %
  // for both, reported once on the console.
  void setCourseWindow(float distance, float distanceLast, float length);

  // Delivers the named record to every idle receiver of its name; true when
  // none of them was busy (also when none bears the name).
  bool call_event(const SM_EVENT_DATA_TBL* record);
  // The stage events of one frame: replies, wait list, current area's table.
  void event_manager();
  // Fires every record of the current area that is not done yet, as the
  // vehicle leaves the area (before the current area changes).
  void event_manager_next();
  // Arms every record of every area of the stage's list: state = kind.
  void init_tbl();

  // The list of area descriptors of stage 0-8, ended by a null entry (an
  // area's index in it is its area number); null for another stage.
  static const _sm_stage_data_tbl* const* getStageDataTbl(int stage);
  // n for 0-7, else -1.
  static int getStageID(int n) { return n >= 0 && n < kAreaSlots ? n : -1; }
  // Installs the area list of a stage 0-8 in place of tbl_stage's (null:
  // tbl_stage's again); the caller keeps it alive while installed.
  static void setStageDataTbl(int stage, const _sm_stage_data_tbl* const* areas);

  // Which area slots are shown: offsets 0 to front-1 ahead and -1 to -back
  // behind (counts 0 to 4; others clamp), the far models and the sky.
  void setDisp(int front, int back, bool far, bool sky);

  // What the level of detail and the fake background read of the ring: each
  // slot's area and offset matrix, the current slot and the display flags.
  VRBStageRingView ringView() const;
  // The level of detail and the fake background on this manager's ring
  // (see VRBStageLOD).
  void LODSet() { m_lod.LODSet(ringView()); }
  void LODInit() { m_lod.LODInit(); }
  void LODInitSet(int stage) { m_lod.LODInitSet(stage); }
  void LODDraw() const { m_lod.LODDraw(); }
  void FakeBGDispSet(int stage) { m_lod.FakeBGDispSet(stage); }
  void FakeBGDispBegin(int n, const f32* pos) { m_lod.FakeBGDispBegin(n, pos, ringView()); }
  void FakeBGDispEnd() { m_lod.FakeBGDispEnd(); }
  void FakeBGDisp() { m_lod.FakeBGDisp(ringView()); }
  void FakeBGDispInit() { m_lod.FakeBGDispInit(); }

  // One slot of the ring.
  struct AreaSlot {
    ov::_sTree tree[kTreesPerSlot];
    s32 iTreeNum = 0;                           // trees built
    const _sm_stage_data_tbl* pArea = nullptr;  // null: empty slot
    VRBCollisionModule* pGround = nullptr;      // owned; placed by mtxOffset
    Mat34 mtxOffset = Mat34::unit;              // the area's placement in the world
    u32 uAreaID = 0;                            // renewed whenever the slot is placed anew
  };

  // The slot at offset n from the current one (any n, wrapped).
  int slotAt(int n) const { return (m_iNowSlot + n % kAreaSlots + kAreaSlots) % kAreaSlots; }
  AreaSlot* getStageAreaDataPtr(int n) { return &m_areaSlot[slotAt(n)]; }
  // The part name of the area at offset n (-3 to 3); null outside that range
  // or for an empty slot.
  const char* get_area_name(int n) const;
  // The offset matrix of the slot carrying the area id; the identity when no
  // slot does, or when it is empty ("???? off_mat??" on the console).
  const Mat34& getOffsetMatrixByAreaID(unsigned long id) const;
  // The current slot's offset matrix: where the current area lies in the
  // world.
  const Mat34& getNowOffsetMatrix() const { return m_areaSlot[m_iNowSlot].mtxOffset; }
  // Where a stage's first area lies: the identity, a half turn about the
  // vertical axis on stage 6.
  static Mat34 startMatrix(int stage);
  // The link transform of a course spline: the rotation and position of its
  // first scene node (identity for a missing spline or one without scene
  // nodes, and for a zero rotation).
  static Mat34 linkMatrix(const char* spline);
  // The same from a loaded database (null: the identity); `spline` names it
  // in the console lines.
  static Mat34 linkMatrix(const ixo::AnimDatabase* database, const char* spline);

  // Makes the ground module of a collision grid file, or null. The slot
  // binds it to its offset matrix and deletes it. Null installs the default
  // again: a VRBCollisionLandModule of the file.
  using GroundMaker = VRBCollisionModule* (*)(const char* file);
  static void setGroundMaker(GroundMaker maker);

  // Level of detail and fake background.
  VRBStageLOD m_lod;
  // Course-next hold: area changes left before branch 1 is taken.
  s32 m_iCourseNextHold = 0;
  // The receiver list is the manager itself; the wait list holds
  // VRBWaitEventList entries in arrival order.
  acpLinkListManager m_waitList;
  s32 m_iWaitCount = 0;                            // waits open; may go below 0 at an area change
  const _sm_stage_data_tbl* m_pNowArea = nullptr;  // the current area
  AreaSlot m_areaSlot[kAreaSlots];
  int m_iNowSlot = 0;     // 0 to 7
  s32 m_iNowCourse = 0;   // the branch that leads on from the current area
  s32 m_iNextCourse = 0;  // the branch that leads on from the next area
  s32 m_iCourseReq = -1;  // pending branch request, -1 none
  // The window: course position now and last frame, in course frames and in
  // percent of the area's course.
  float m_fNowDist = 0.0f;
  float m_fOldDist = 0.0f;
  float m_fNowPer = 0.0f;
  float m_fOldPer = 0.0f;
  const _sm_stage_data_tbl* const* m_pStageDataTbl = nullptr;  // the stage's area list
  bool m_bFarDisp = false;                                     // the stage environment's far models are queued
  bool m_bSkyDisp = true;                                      // its sky is queued
  // Slot display by offset from the current slot: 0 to 3 ahead, 4 to 7 for
  // -4 to -1.
  bool m_bDisp[kAreaSlots] = {true, true, true, false, false, false, true, true};
  u32 m_uAreaIDCounter = 0;  // the last area id given
  // The manager's own receivers; "vrbStageManager" takes the releases.
  VRBEventModule* m_pEventStageManager = nullptr;
  VRBEventModule* m_pEventStageDisp = nullptr;
  VRBEventModule* m_pEventCourseNext = nullptr;
  int m_iStage = 0;
  int m_iArea = 0;

 private:
  void takeDisp();
  // Phase 3 of a frame and the flush of an area change share the walk of the
  // current table; `window` selects the records in the window, else all.
  void fireTable(bool window);
  bool inWindow(const SM_EVENT_DATA_TBL& record) const;
  void hold(SM_EVENT_DATA_TBL* record, s32 countdown);
  // Gives the slot offset matrix m, its trees the same placement.
  void place(AreaSlot& slot, const Mat34& m);
  // The vehicle takes the current area's spline on the current selection
  // and the current slot's offset matrix.
  void handVehicle();

  bool m_bNoLengthReported = false;
};

extern VRBStageManager* g_pStageManager;

// The position of the first occurrence of the pattern (up to its first NUL
// or line feed) in the text (up to its first NUL or line feed), or -1; an
// empty pattern is found at 0. A null pattern or text finds nothing.
int sh(const char* pattern, const char* text);
// The index of the first shape header of the database whose name contains
// the pattern (sh), or -1; -1 for a null database.
int getShapeNo(ov::_sSerial::_sSceneDatabase* database, const char* pattern);
// The number of shape headers of the database whose names contain the
// pattern; 0 for a null database.
int getShapeNum(ov::_sSerial::_sSceneDatabase* database, const char* pattern);
// The same over the database's skeletons: the index of the first one whose
// name contains the pattern (-1 when none), and their number.
int getSkeletonNo(ov::_sSerial::_sSceneDatabase* database, const char* pattern);
int getSkeletonNum(ov::_sSerial::_sSceneDatabase* database, const char* pattern);
