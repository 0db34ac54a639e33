// Arranged scenery: the arranged-object manager of play (real:
// game/object/arrange/ArrangeObjectManager.h, included here for its
// includers), the arrangement manager of the story scenes' stage model and
// the breakable-scenery manager task (g_pOsoManager).
//
// The course manager's new, delete and area change also add their call to
// the stand-in log ("new_VRBArrangeObjectManager()",
// "delete_VRBArrangeObjectManager()",
// "VRBArrangeObjectManager_changeArea(mode)").
//
// Stand-in: what it leaves out. No plants, no arrangement on the story
// scenes' stage model and no breakable scenery: the story scenes'
// arrangement manager's calls do nothing (delete is safe when none exists)
// and the breakable-scenery manager is a task that joins the
// current task manager of the game task system and dies with it, counts
// the breakables it is asked to build (setOso) and keeps the handles of the
// breakables that exist (game/object/OsoSight.h).
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "game/object/arrange/ArrangeObjectManager.h"
#include "game/shell/TaskSystem.h"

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
