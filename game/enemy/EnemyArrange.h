// The enemy arrangement (g_pEnemyArrange): the named points of the course
// that enemies start at, walk through and look at. They are the bones of
// each stage's enemy-control model ("enemyctrl/stageNN/stageNN.efo" in bank
// 9), named "<area>__<kind>__<name>": the area part is matched as a prefix
// against the names of the stage manager's area slots, the kind "ssp" makes
// a point of type 1 (every other kind is type 0). Bones without two
// separators are not points.
//
// At stage set-up the bones of the stage are collected (makeList); an
// active list keeps the points of the previous, current and next area
// slots, re-sorted every frame (calc) by the distance of each point from
// the game camera, measured in its area's own frame, nearest first (equal
// distances keep their order). Look-ups find points by a plain substring of
// their names: the nearest match, one of the nearest few at random, or all
// matches through a callback.
//
// An area change while no arrangement exists is remembered
// (TEnemyArrange::s_bChangeInit): every later change rebuilds the active
// list whole until an arrangement is created, which rebuilds it and clears
// the flag.
//
// Main thread only.
#pragma once

#include <list>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

namespace ov::_sSerial {
class _sBone;
class _sSceneDatabase;
}  // namespace ov::_sSerial

// One point bone of the current stage.
struct VRBArrangeArrayElemEnecon {
  ov::_sSerial::_sBone* bone = nullptr;
  int type = 0;  // 1: the name holds "__ssp__"
};

// One active point.
struct VRBArrangeArrayElem {
  VRBArrangeArrayElemEnecon* entry = nullptr;
  float distance = 0.0f;  // from the camera, as of the last calc (0 when added)
  int rankInType = -1;    // among the points of its type, nearest first (-1 when added)
  int rank = -1;          // in the whole list, nearest first (-1 when added)
  void* user = nullptr;   // free for the callbacks' caller
  unsigned long areaID = 0;
};

using VRBArrangeCallback = void (*)(VRBArrangeArrayElem& point, int index, void* user);

class TEnemyArrange : public _acpTask<TEnemyArrange> {
 public:
  using List = std::list<VRBArrangeArrayElem>;
  static constexpr int kSearchMax = 32;
  static constexpr unsigned long kNoArea = static_cast<unsigned long>(-1);
  static constexpr float kFar = 3.4e38f;

  // Runs init.
  TEnemyArrange();
  // Clears g_pEnemyArrange when it names this arrangement.
  ~TEnemyArrange() override;

  // Stores itself in g_pEnemyArrange, no areas, ring base 0, loads bank 9,
  // collects the stage's points; a change remembered in s_bChangeInit
  // rebuilds the active list and is passed on to the arranged objects, and
  // the flag is cleared. Attaches calc and draw.
  void init();
  void setStage(int stage);
  void changeArea();

  // The stage's points (the stage in s_iStageNo), then the active list
  // rebuilt.
  void makeList();
  // The point bones of one control model, in order: each gets its local
  // matrix as its default one, and joins the entries when `played` (the
  // active list is then emptied, to be made again).
  void collectBones(ov::_sSerial::_sSceneDatabase* db, bool played);
  // 0 rebuild, 1 advance by one area, 2 add the next area, 3 choose by the
  // ring: returns the mode carried out (4 nothing; 4 also without a stage
  // manager). Any other mode does nothing and comes back.
  int makeActiveList(int mode);
  void deleteActiveList(int part);

  unsigned long getAreaID(int part) const { return m_areaID[slot(part)]; }
  void setAreaID(int part, unsigned long id) { m_areaID[slot(part)] = id; }
  void clearAreaID() { m_areaID[0] = m_areaID[1] = m_areaID[2] = kNoArea; }
  // -1, 0 or 1 for the previous, current or next part holding the id; 2
  // when none does.
  int area2id(unsigned long id) const;

  // Distances, the sort and the ranks, once a frame.
  void calc();
  // The debug drawing. Each kind of point (nrm, gaz, ssp, rly: the middle
  // part of the name) has its own switch; every active point of a kind that
  // is on gets, in its world place, a box of 10 units in the kind's colour
  // (white, yellow, red, cyan) and its axes. The label switch adds text on
  // the debug overlay at the point's place on the main view while the
  // point is in front of the camera: 1 its name, 2 its name, rank and
  // distance. All switches start off, so draw draws nothing.
  void draw();

  // Walks `list` in order, taking the points of the part (3: any part)
  // whose names contain the pattern and whose distance is not above
  // maxDistance; each taken point with an index below max goes to the
  // callback. With stopAtMax the walk ends at max points. Returns the
  // number taken.
  int processBonesByNameFromList(List& list, const char* pattern, int max, VRBArrangeCallback callback, void* user,
                                 float maxDistance, bool stopAtMax, int part) const;
  // A point's world matrix: its area's offset matrix times the bone's local
  // matrix (the bone's own without a stage manager).
  ov::_sSerial::_sMatrix34 worldMatrix(const VRBArrangeArrayElem& point) const;
  // One of the n nearest matches (n above 32 is said and made 32): its
  // world matrix in out, and the number of matches found (at most n); 0
  // when none (said on the console; out untouched).
  int getMatrix(ov::_sSerial::_sMatrix34* out, const char* pattern, int n, float maxDistance);

  // Debug: the list made again; reloadFile also loads bank 9 anew first.
  void reloadList(void*);
  void reloadFile(void*);

  List& activeList() { return m_active; }
  const List& activeList() const { return m_active; }
  const std::vector<VRBArrangeArrayElemEnecon>& entries() const { return m_entries; }
  int ringBase() const { return m_iRingBase; }

  static int s_iStageNo;
  static bool s_bChangeInit;

  // The debug drawing's switches.
  bool m_bDispNrm = false;
  bool m_bDispGaz = false;
  bool m_bDispSsp = false;
  bool m_bDispRly = false;
  int m_iDispLabel = 0;  // 0 none, 1 names, 2 names, ranks and distances

 private:
  int slot(int part) const { return (m_iRingBase + part + 2) % 3; }
  void addPart(int part);
  static void storeResult(VRBArrangeArrayElem& point, int index, void* user);

  std::vector<VRBArrangeArrayElemEnecon> m_entries;
  VRBArrangeArrayElem* m_result[kSearchMax] = {};
  List m_active;
  unsigned long m_areaID[3] = {kNoArea, kNoArea, kNoArea};
  int m_iRingBase = 0;
};

extern TEnemyArrange* g_pEnemyArrange;

// Creates the arrangement task in the current task manager; delete only
// forgets it (the task ends with its task manager).
void new_VRBEnemyArrange();
void delete_VRBEnemyArrange();

// The stage whose points are collected (at stage set-up), and the ring of
// area slots moved on.
void VRBEnemyArrange_setStage(int stage);
int VRBEnemyArrange_getStageNo();
void VRBEnemyArrange_changeArea();

// Look-ups on g_pEnemyArrange; 0 (nothing done) without it.
int VRBEnemyArrange_processCallbackByParts(int part, const char* pattern, VRBArrangeCallback callback, void* user);
int VRBEnemyArrange_processCallback(const char* pattern, VRBArrangeCallback callback, void* user);
int VRBEnemyArrange_getMatrix(ov::_sSerial::_sMatrix34* out, const char* pattern, int n, float maxDistance);
// As getMatrix, writing only the point's translation.
int VRBEnemyArrange_getPosition(ov::_sSerial::_sVector3d* out, const char* pattern, int n, float maxDistance);
// The nearest active point's distance as of the last calc; 3.4e38 for an
// empty list, 0 without an arrangement.
float VRBEnemyArrange_getDistanceToNearestPosition();
