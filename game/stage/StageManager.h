// VRBStageManager (g_pStageManager): the stage's course, its areas and the
// stage events of the current area.
//
// The manager is the list of stage-event receivers (VRBEventModule, oldest
// first); every frame exec takes the vehicle's window on the course and
// event_manager fires the records of the current area's table that lie in
// it, delivers them to the receivers of their names, and runs the wait list
// that holds records until the waits open before them are released (see
// game/stage/EventModule.h). Its own receiver "vrbStageManager" takes the
// releases: 7 written into its reply word releases one wait.
//
// The free functions sh, getShapeNo, getShapeNum, getSkeletonNo and
// getSkeletonNum find patterns in texts and in the shape headers and
// skeletons of a scene database.
//
// Stand-in: what it leaves out. No models, collision, ring or branches: the
// area list of a stage is the table installed with setStageDataTbl (the
// stage content will supply them), else one area (the stand-in area, whose
// part name is "standin", with no events); init takes the given area of that
// list as the current one, exec steps the stage events over the window that
// setCourseWindow gave last (the vehicle does not report its course distance
// yet), put does nothing; the display flags are only stored (the stage
// environment reads the far and sky ones). The ring of area slots holds only
// each slot's offset matrix (identity until someone writes it). The fake
// stage of story scenes does nothing in this system.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
// The frame-buffer stage copy's entry points (new_FakeStage,
// delete_FakeStage), which the play loop calls as a stage starts and ends.
#include "game/presentation/FakeStage.h"
#include "game/shell/util/LinkList.h"
#include "game/stage/EventModule.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

// One course area of the stage content.
struct _sm_stage_data_tbl {
  struct Branch {
    const char* spline;              // course spline file (.ixo)
    const _sm_stage_data_tbl* next;  // the area it leads to; null ends the course
  };
  const char* model;         // scene database file of the stage model
  const char* partName;      // selects the area's skeletons; the area's name
  s32 shadow;                // nonzero: the area's trees cast and receive shadows
  const char* collision;     // ground collision grid file (.pvo)
  SM_EVENT_DATA_TBL* event;  // the area's event table
  s32 unused;
  Branch branch[4];
  const void* lod;  // level-of-detail table or null
};

class VRBStageManager : public acpLinkListManager {
 public:
  // Stores itself in g_pStageManager and links its own receivers.
  VRBStageManager();
  // Deletes its own receivers and the wait list, unlinks every receiver
  // still in its list (a console line names each), and clears
  // g_pStageManager when it names this manager.
  virtual ~VRBStageManager();
  VRBStageManager(const VRBStageManager&) = delete;
  VRBStageManager& operator=(const VRBStageManager&) = delete;

  // Sets up a stage 0-8 (another is refused on the console): its area list,
  // the current area (entry `area` of the list; the first one for an index
  // outside it), every record of every area armed (init_tbl), the window 0,
  // no waits, no hold and no branch request.
  void init(int stage, int area);
  // One frame while the game is not paused: the window (see
  // setCourseWindow), the stage events (event_manager), then the commands of
  // "vrbStageCourseNext" (eventCourseChange) and "vrbStageDisp".
  void exec();

  // Stores a course-branch request 0-3 (others are refused on the console).
  void course_change(int branch);
  // "vrbStageCourseNext": command 1 sets the course-next hold to word 0
  // (area changes left); command 3 re-bases the ring, which the stand-in
  // does not keep. The command is taken either way.
  void eventCourseChange();
  // The hold's step at an area change: lowered by one while above 0; when
  // it was 1, or no enemy is alive, branch 1 is requested, one wait is
  // released and the hold ends.
  void calcCourseChangeByNextArea();
  // Queues the areas' models.
  void put() {}

  // The vehicle's window of this frame: its course position now and in the
  // last frame (course frames; the last one is 0 in the frame it entered the
  // area) and the area's course length (the spline's last frame). The
  // percents are positions / length x 100; a length of 0 or less gives 0 %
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
  // Installs the area table of a stage 0-8 (null: the stand-in table again);
  // the caller keeps it alive while installed.
  static void setStageDataTbl(int stage, const _sm_stage_data_tbl* const* areas);

  // Which area slots are shown: offsets 0 to front-1 ahead and -1 to -back
  // behind (counts 0 to 4; others clamp), the far models and the sky.
  void setDisp(int front, int back, bool far, bool sky);

  // One slot of the ring of eight that keeps the areas around the current
  // one built.
  struct AreaSlot {
    ov::_sSerial::_sMatrix34 mtxOffset = ov::_sSerial::_sMatrix34::unit;  // the area's placement in the world
  };
  static constexpr int kAreaSlots = 8;

  // The current slot's offset matrix: where the current area lies in the
  // world.
  const ov::_sSerial::_sMatrix34& getNowOffsetMatrix() const { return m_areaSlot[m_iNowSlot].mtxOffset; }

  // Course-next hold: area changes left before branch 1 is taken.
  s32 m_iCourseNextHold = 0;
  // The receiver list is the manager itself; the wait list holds
  // VRBWaitEventList entries in arrival order.
  acpLinkListManager m_waitList;
  s32 m_iWaitCount = 0;  // waits open; may go below 0 at an area change
  const _sm_stage_data_tbl* m_pNowArea = nullptr;  // the current area
  AreaSlot m_areaSlot[kAreaSlots];
  int m_iNowSlot = 0;  // 0 to 7
  s32 m_iCourseReq = -1;  // pending branch request, -1 none
  // The window: course position now and last frame, in course frames and in
  // percent of the area's course.
  float m_fNowDist = 0.0f;
  float m_fOldDist = 0.0f;
  float m_fNowPer = 0.0f;
  float m_fOldPer = 0.0f;
  const _sm_stage_data_tbl* const* m_pStageDataTbl = nullptr;  // the stage's area list
  bool m_bFarDisp = false;  // the stage environment's far models are queued
  bool m_bSkyDisp = true;   // its sky is queued
  // Slot display by offset from the current slot: 0 to 3 ahead, 4 to 7 for
  // -4 to -1.
  bool m_bDisp[kAreaSlots] = {true, true, true, false, false, false, true, true};
  // The manager's own receivers; "vrbStageManager" takes the releases.
  VRBEventModule* m_pEventStageManager = nullptr;
  VRBEventModule* m_pEventStageDisp = nullptr;
  VRBEventModule* m_pEventCourseNext = nullptr;
  int m_iStage = 0;
  int m_iArea = 0;
  int m_iFrames = 0;  // frames exec ran

 private:
  void takeDisp();
  // Phase 3 of a frame and the flush of an area change share the walk of the
  // current table; `window` selects the records in the window, else all.
  void fireTable(bool window);
  bool inWindow(const SM_EVENT_DATA_TBL& record) const;
  void hold(SM_EVENT_DATA_TBL* record, s32 countdown);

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
