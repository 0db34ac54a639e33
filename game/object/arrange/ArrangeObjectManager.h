// VRBArrangeObjectManager (g_pArrangeObjectManager): the arranged scenery of
// the three course areas around the vehicle. Three slots hold the objects of
// the next (0), current (1) and previous (2) area's "__ssp__" elements of
// the enemy arrangement, each a list linked through the objects' next
// pointers. A rebuild builds slots 2, 0 and 1; an advance moves the old
// current and next areas' objects one slot back (their matrices recomputed
// against their area's placement) and builds only the new next area; a
// refresh at the same area index rebuilds a slot whose area id changed. A
// slot whose area is not loaded, or whose bones build nothing, stays empty
// with area id 99 and is tried again at the next refresh.
//
// Each frame, while no story scene is requested or playing, the manager
// walks the elements nearest first: ctrlFunc for every object, calcFunc for
// the first s_iCalcNumMax that count, drawFunc for the first s_iDrawNumMax,
// then zeroes the counters. g_bStageScorePause stops the counted calc only.
//
//   new_VRBArrangeObjectManager();               // with the enemy manager
//   VRBArrangeObjectManager_changeArea(1);       // the arrangement moved on
//   delete_VRBArrangeObjectManager();            // objects and task end
//
// Deleting a slot terminates its objects and clears their elements' object
// pointers, so no walk reaches a deleted object.
//
// Main thread only.
#pragma once

#include "game/object/arrange/ArrangeObjectBase.h"
#include "game/stage/StageManager.h"

class VRBArrangeObjectManager : public _acpTask<VRBArrangeObjectManager> {
 public:
  static constexpr int kSlots = 3;
  static constexpr int kNoArea = 99;
  using AreaSlot = VRBStageManager::AreaSlot;

  // Joins the head of group 0 of the current game task manager with
  // ctrl, calc and draw attached.
  VRBArrangeObjectManager();
  // Deletes slots 1, 2 and 0.
  ~VRBArrangeObjectManager() override;

  // 0 and 2 rebuild, 1 advances or refreshes; others do nothing.
  void createArrangeObject(int mode);
  void createAO(int slot);
  void deleteArrangeObject(int slot);
  void updateArrangeObjectMatrix(int slot);

  void ctrl();
  void calc();
  void draw();

  static void processCreateArrangeObject(VRBArrangeArrayElem& element, int index, void* manager);
  static void calcArrangeObject(VRBArrangeArrayElem& element, int index, void* user);
  static void drawArrangeObject(VRBArrangeArrayElem& element, int index, void* user);

  // A slot's list length (walked).
  int slotLength(int slot) const;

  u8 m_bZero = 0;
  int m_iCount = 0;          // objects built and not yet deleted
  int m_iLastAreaIndex = -1;  // the stage's current slot index at the last advance
  int m_iBuildSlot = 0;
  AreaSlot* m_pSlotArea[kSlots] = {};
  VRBArrangeObjectBase* m_pSlotHead[kSlots] = {};
  int m_iSlotAreaID[kSlots] = {kNoArea, kNoArea, kNoArea};
  VRBArrangeObjectBase* m_pBuildTail = nullptr;

  static bool s_bChangeInit;  // a rebuild is pending for the next manager
  // Tallies since the program started, for a run's report: objects built,
  // moved into another slot with their area, and deleted.
  static int s_iBuiltNum;
  static int s_iMovedNum;
  static int s_iDeletedNum;

 private:
  static bool loaded(const AreaSlot* a) { return a != nullptr && a->pArea != nullptr; }
  AreaSlot* areaAt(int offset) const;
  // Moves slot `from`'s list into slot `to` (its area already set).
  void moveSlot(int from, int to);
};

extern VRBArrangeObjectManager* g_pArrangeObjectManager;

// Made with the enemy manager; a pending change rebuilds at once.
void new_VRBArrangeObjectManager();
// Deletes the objects of slots 1, 2 and 0 and ends the manager's task.
void delete_VRBArrangeObjectManager();
// The enemy arrangement changed its areas: 0 or 2 rebuild, 1 advance.
// Without a manager the change is remembered for its constructor.
void VRBArrangeObjectManager_changeArea(int mode);
