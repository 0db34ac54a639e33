// TObjOsoManager: the registry of the props the prop factory makes. A game
// task at the tail of group 0 that lives while registered props may: the
// first s_add makes it; each frame it counts the live props of each of the
// 14 prop types and forgets the props that have ended; the first frame that
// finds none ends it (s_pOsoManager is null after that frame's walk). It
// observes the props and owns only its cells.
//
//   TObjOsoManager::s_add(prop->m_iID, type, variant, &prop->m_Core, prop);
//   TObjOsoManager::s_setLastAliveTime(5.0f);   // the prop just registered
//   int fruit = TObjOsoManager::s_getObjOsoNum(eOBJOSOTYPE(1));  // as of the last frame
//
// A prop counts as alive while its task id resolves (_sIdManager::get): a
// handle reused by another task counts as dead. The last-prop calls without
// a registry say so on the game console and do nothing.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

// The prop type, 0 to 13 (the factory builds 1 to 7 and 9 to 12).
enum eOBJOSOTYPE : int {};
inline constexpr int kObjOsoTypeNum = 14;

class TObjBase;
class VrbObjModulePhysicsCore;

class TObjOsoManager : public _acpTask<TObjOsoManager> {
 public:
  // One registered prop; the list runs newest first.
  struct _sCell {
    // Fills the cell and links it at the head of the registry (which must
    // exist), raising both counters.
    _sCell(int taskId, eOBJOSOTYPE type, int variant, VrbObjModulePhysicsCore* core, TObjBase* object);
    // Unlinks the cell and lowers s_iCount.
    ~_sCell();
    _sCell(const _sCell&) = delete;
    _sCell& operator=(const _sCell&) = delete;

    int m_iTaskID;
    int m_iSerial;  // s_iCountTotal when made
    eOBJOSOTYPE m_eType;
    int m_iVariant;
    _sCell* m_pNext = nullptr;  // older
    _sCell* m_pPrev = nullptr;  // newer; null at the head
    TObjBase* m_pObject;
    VrbObjModulePhysicsCore* m_pCore;
  };

  static TObjOsoManager* s_pOsoManager;  // null when none exists
  static int s_iCount;                   // cells alive
  static int s_iCountTotal;              // cells ever made; never lowered

  // Joins the current game task system at the tail of group 0 and becomes
  // the registry.
  TObjOsoManager();
  // Deletes every cell; no registry when this was it.
  ~TObjOsoManager() override;

  // Registers a prop, making the registry first when there is none (the
  // caller has checked that a game task manager exists).
  static void s_add(int taskId, eOBJOSOTYPE type, int variant, VrbObjModulePhysicsCore* core, TObjBase* object);
  // The type's live props as of the registry's last frame; 0 without a
  // registry or for a type outside 0 to 13.
  static int s_getObjOsoNum(eOBJOSOTYPE type);
  // Whether the prop registered last still lives (false for an empty list).
  static bool s_isLastAlive();
  // On the prop registered last, while it lives: its life in seconds, its
  // body's velocity, its body's world matrix.
  static void s_setLastAliveTime(float seconds);
  static void s_setLastVelocity(ov::_sSerial::_sVector3d& v);
  static void s_setLastWorldMat(ov::_sSerial::_sMatrix34& m);

  // The frame's count; ends the task once no cell is left.
  void calc();
  void draw() {}
  void init() { m_pHead = nullptr; }
  void finish();

  int m_iTypeCount[kObjOsoTypeNum] = {};
  _sCell* m_pHead = nullptr;

 private:
  // The head cell when its prop still lives, else null.
  static _sCell* liveHead();
};
