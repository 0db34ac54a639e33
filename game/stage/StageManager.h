// VRBStageManager (g_pStageManager): the stage's course, its areas and the
// delivery of course events to the receivers (VRBEventModule) in its
// receiver list, which the manager itself is.
//
// The free functions sh and getShapeNo find patterns in texts and in the
// shape headers of a scene database.
//
// Stand-in: what it leaves out. No course, areas, models, collision,
// branches or event delivery: init records the stage and the area, exec
// counts its frames and put does nothing. Every stage's area table holds one area (the stand-in
// area, whose part name is "standin") and that area is the current one,
// unless a stage's own table was installed with setStageDataTbl (the stage
// content will supply them). The ring of area slots holds only each slot's
// offset matrix (identity until someone writes it). The fake stage of story
// scenes does nothing in this system.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "game/shell/util/LinkList.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

struct SM_EVENT_DATA_TBL;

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
  // Stores itself in g_pStageManager.
  VRBStageManager();
  // Clears g_pStageManager when it names this manager.
  virtual ~VRBStageManager();
  VRBStageManager(const VRBStageManager&) = delete;
  VRBStageManager& operator=(const VRBStageManager&) = delete;

  void init(int stage, int area);
  // Course position, branches and stage events per frame; the stand-in
  // only counts its frames.
  void exec() { ++m_iFrames; }
  // Queues the areas' models.
  void put() {}

  // The stage's list of area descriptors, ended by a null entry; an area's
  // index in it is its area number.
  static const _sm_stage_data_tbl* const* getStageDataTbl(int stage);
  // Installs the area table of a stage 0-7 (null: the stand-in table again);
  // the caller keeps it alive while installed.
  static void setStageDataTbl(int stage, const _sm_stage_data_tbl* const* areas);

  // One slot of the ring of eight that keeps the areas around the current
  // one built.
  struct AreaSlot {
    ov::_sSerial::_sMatrix34 mtxOffset = ov::_sSerial::_sMatrix34::unit;  // the area's placement in the world
  };
  static constexpr int kAreaSlots = 8;

  // The current slot's offset matrix: where the current area lies in the
  // world.
  const ov::_sSerial::_sMatrix34& getNowOffsetMatrix() const { return m_areaSlot[m_iNowSlot].mtxOffset; }

  const _sm_stage_data_tbl* m_pNowArea = nullptr;  // the current area
  AreaSlot m_areaSlot[kAreaSlots];
  int m_iNowSlot = 0;  // 0 to 7
  int m_iStage = 0;
  int m_iArea = 0;
  int m_iFrames = 0;  // frames exec ran
};

extern VRBStageManager* g_pStageManager;

// The position of the first occurrence of the pattern (up to its first NUL
// or line feed) in the text (up to its first NUL or line feed), or -1; an
// empty pattern is found at 0. A null pattern or text finds nothing.
int sh(const char* pattern, const char* text);
// The index of the first shape header of the database whose name contains
// the pattern (sh), or -1; -1 for a null database.
int getShapeNo(ov::_sSerial::_sSceneDatabase* database, const char* pattern);

void new_FakeStage();
void delete_FakeStage();
