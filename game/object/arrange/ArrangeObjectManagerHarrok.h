// VRBArrangeObjectManagerHarrok (g_pArrangeObjectManagerHarrok): the
// arranged scenery on the "__ssp__" bones of a story scene's stage model.
// The scene player hands over each candidate bone with the scene's matrix
// (group digits '0' to '4' only; the objects stand on g_ElemDummy), then
// says it is done; the manager keeps the objects in one list in creation
// order and, while a story scene is requested or playing, runs them each
// frame under the arranged objects' budgets and draws them nearest first.
// An object more than 10 units behind the camera plane is neither run nor
// drawn that frame.
//
//   new_VRBArrangeObjectManagerHarrok();                 // play begins
//   gHarrokCreateArrangeObject(bone, &sceneMatrix);      // per bone
//   gHarrokCreateArrangeObjectDone();                    // sizes the run list
//   gHarrokDeleteArrangeObject();                        // next control step ends them
//   delete_VRBArrangeObjectManagerHarrok();              // safe without a manager
//
// The run list holds this frame's objects in drawing order, null-terminated;
// creations after the done call grow it. Deleting the manager ends its
// objects and forgets it; its task stays until its task manager ends.
//
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "game/object/arrange/ArrangeObjectBase.h"

namespace ov::_sSerial {
class _sBone;
}  // namespace ov::_sSerial

class VRBArrangeObjectManagerHarrok : public _acpTask<VRBArrangeObjectManagerHarrok> {
 public:
  // Objects more than this far behind the camera plane are skipped.
  static constexpr float kBehindMax = 10.0f;

  // Joins the head of group 0 of the current game task manager; ctrl,
  // calc and draw attached by new_VRBArrangeObjectManagerHarrok.
  VRBArrangeObjectManagerHarrok();
  // Frees the run list and ends every object.
  ~VRBArrangeObjectManagerHarrok() override;

  // Empties the fields; the plants' speed back to 1.
  void init();
  // Ends every object and frees the run list.
  void terminate();
  void HarrokCreateArrangeObject(ov::_sSerial::_sBone* bone, const ov::_sSerial::_sMatrix34* matrix);
  void HarrokCreateArrangeObjectDone();
  void HarrokDeleteArrangeObjectReq() { m_bDeleteReq = 1; }
  // Ends every object of the list (the run list stays).
  void HarrokDeleteArrangeObject();

  void ctrl();
  void calc();
  void draw();

  // Takes an object being destroyed by another hand out of the list and
  // the run list; false when it is not this manager's.
  bool forget(VRBArrangeObjectBase* object);
  // This frame's run list as a vector (up to its null).
  std::vector<VRBArrangeObjectBase*> runList() const;

  int m_iZero0 = 0;
  int m_iCount = 0;
  VRBArrangeObjectBase* m_pHead = nullptr;
  VRBArrangeObjectBase* m_pTail = nullptr;
  u8 m_bDeleteReq = 0;
  std::unique_ptr<VRBArrangeObjectBase*[]> m_pRunList;  // null until the first done call
  int m_iRunListSize = 0;                              // entries, the null included
  int m_iZero1 = 0;

 private:
  struct SDepth {
    VRBArrangeObjectBase* object;
    float z;
  };
  std::vector<SDepth> m_depth;  // the calc's scratch
};

extern VRBArrangeObjectManagerHarrok* g_pArrangeObjectManagerHarrok;

void new_VRBArrangeObjectManagerHarrok();
void delete_VRBArrangeObjectManagerHarrok();
// The scene player's calls; without a manager they do nothing. Each also
// adds its line to the stand-in log ("gHarrokCreateArrangeObject(bone
// name, x, y, z)" with the placement's translation,
// "gHarrokCreateArrangeObjectDone()", "gHarrokDeleteArrangeObject()").
void gHarrokCreateArrangeObject(ov::_sSerial::_sBone* bone, ov::_sSerial::_sMatrix34* matrix);
void gHarrokCreateArrangeObjectDone();
void gHarrokDeleteArrangeObject();
