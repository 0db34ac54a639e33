// Arranged scenery: the arranged-object manager of play, the arrangement
// manager of the story scenes' stage model and the breakable-scenery manager
// task (g_pOsoManager).
//
// Stand-in: what it leaves out. No arranged objects, plants or breakable
// scenery: the arranged-object manager's new and delete only log their
// calls to the stand-in log, the story scenes' arrangement manager's calls
// do nothing (delete is safe when none exists) and the breakable-scenery
// manager is a task that joins the
// current task manager of the game task system and dies with it, counts
// the breakables it is asked to build (setOso) and keeps the handles of the
// breakables that exist (game/object/OsoSight.h).
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "game/shell/TaskSystem.h"

// The arranged-object manager of play, made and ended with the enemy
// manager.
void new_VRBArrangeObjectManager();
void delete_VRBArrangeObjectManager();
void new_VRBArrangeObjectManagerHarrok();
void delete_VRBArrangeObjectManagerHarrok();
// The story scenes' arrangement on the stage model's bones. Stand-in:
// nothing is arranged yet; each call adds a line to the stand-in log:
// "gHarrokCreateArrangeObject(bone name, x, y, z)" with the bone as the
// line's object and the placement's translation, then
// "gHarrokCreateArrangeObjectDone()" once a scene's bones are handed over
// and "gHarrokDeleteArrangeObject()" for the deletion request.
namespace ov::_sSerial {
class _sBone;
}  // namespace ov::_sSerial
void gHarrokCreateArrangeObject(ov::_sSerial::_sBone* bone, ov::_sSerial::_sMatrix34* matrix);
void gHarrokCreateArrangeObjectDone();
void gHarrokDeleteArrangeObject();
// The enemy arrangement's list of points around the vehicle changed (the
// mode, 1 or 2, as the arrangement gives it); nothing to move yet: the call
// is logged to the stand-in log.
void VRBArrangeObjectManager_changeArea(int mode);
// The arranged plants' animation speed factor (1 normal; the action
// trials' instructions slow them to a third). Stand-in: the last factor is
// kept and read back, nothing slows yet.
void VRBArrangeObject_setFrameSpeedTimes(float times);
float VRBArrangeObject_getFrameSpeedTimes();

class TOsoBase;

class VRBOsoManager : public _acpTask<VRBOsoManager> {
 public:
  // Stores itself in g_pOsoManager.
  VRBOsoManager();
  // Clears g_pOsoManager when it names this task.
  ~VRBOsoManager() override;

  // A breakable of the type (1 stalactite, 2 large stalactite, 3 signboard
  // set) at the matrix: builds nothing; the count goes up by one and comes
  // back.
  int setOso(int type, const ov::_sSerial::_sMatrix34& matrix);

  // A breakable joins and leaves the handle table (TOsoBase does both).
  void entry(TOsoBase* oso);
  void leave(TOsoBase* oso);
  int getOsoNum() const { return static_cast<int>(m_handles.size()); }
  TOsoBase* getOso(int i) const { return m_handles[static_cast<size_t>(i)]; }

  int m_iCount = 0;  // breakables asked for

 private:
  std::vector<TOsoBase*> m_handles;  // in the order they joined
};

extern VRBOsoManager* g_pOsoManager;
