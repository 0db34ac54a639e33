// Arranged scenery: the objects that stand on the "__ssp__" bones of the
// stages' enemy-control models. A bone's name says what stands there:
// "<area>__ssp__<g><d><d>..." with a group digit g ('0' to '5') and a
// two-digit number n; the kind is n plus the group's offset (table below).
// Kinds 1 to 143 may build; the kind table gives each kind's model file and
// the class that is built for it (none: nothing is built).
//
//   VRBArrangeObjectBase* o = nullptr;
//   int kind = VRBArrangeObject_decodeKind("partsT_a__ssp__105");   // 15
//   if (kind > 0) o = new_ArrangeObject(kind, name, world, element);
//
// Every concrete arranged object is also a game task of its own (joined in
// the current task manager of the game task system, no procedures): its
// owner ends it with _sTask::terminate. Its hooks run only when a manager
// calls them, within the shared budgets (s_iCalcNumMax counted calcs and
// s_iDrawNumMax counted draws a frame).
//
// Main thread only.
#pragma once

#include <array>

#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/EnemyArrange.h"
#include "game/shell/TaskSystem.h"

class VRBArrangeObjectBase {
 public:
  // Stores the element and kind, both enables on; unless the element is
  // g_ElemDummy the object is stored in the element's user pointer; one
  // more s_iTotalNum.
  VRBArrangeObjectBase(int kind, VRBArrangeArrayElem& element);
  // Whoever terminates the object lowers s_iTotalNum; an object destroyed
  // by another hand (its task manager's end) leaves its manager's list and
  // count on its own.
  virtual ~VRBArrangeObjectBase();
  VRBArrangeObjectBase(const VRBArrangeObjectBase&) = delete;
  VRBArrangeObjectBase& operator=(const VRBArrangeObjectBase&) = delete;

  // The hooks return non-zero when the call did work that counts against
  // the frame's budget. The base does nothing.
  virtual u8 ctrlFunc() { return 0; }
  virtual u8 calcFunc() { return 0; }
  virtual u8 drawFunc() { return 0; }

  VRBArrangeObjectBase* m_pNext = nullptr;  // the owner's list; null at its end
  u8 m_bCalc = 1;
  u8 m_bDraw = 1;
  VRBArrangeArrayElem* m_pElem;  // g_ElemDummy when it stands on no element
  int m_iKind;                   // 1 to 143
  ov::_sSerial::_sMatrix34 m_matWorld = ov::_sSerial::_sMatrix34::unit;

  // Shared by every arranged object and both managers.
  static bool s_bCalc;
  static bool s_bDraw;
  static int s_iCalcNumMax;  // counted calcFunc calls a frame
  static int s_iDrawNumMax;  // counted drawFunc calls a frame
  static int s_iCalcNum;     // this frame's
  static int s_iDrawNum;
  static int s_iTotalNum;  // objects alive
  static bool s_bSetDefault;  // debug: plants hold their default pose
};

// The element of objects that stand on none (the story scenes' stage model).
extern VRBArrangeArrayElem g_ElemDummy;

// The class a kind builds, and its construction argument.
enum class EArrangeClass : u8 { kNone, kGrass, kConnect, kSimple };
struct SArrangeKind {
  const char* model;     // the model file; null: the kind builds nothing
  EArrangeClass klass;   // kNone: nothing, even with a model
  int arg;               // plant row, alive mode, or 1 hidden during story scenes
};
inline constexpr int kArrangeKindNum = 144;
extern const std::array<SArrangeKind, kArrangeKindNum> g_arrangeKindTbl;

// The model file of a kind (0 to 143), or null (also outside that range).
const char* getOsoModelName(int kind);

// The kind a bone name gives: the first "__ssp__", a group digit '0' to
// `lastGroup` and two decimal digits; -1 when the name has no key, another
// group character or fewer than three characters after the key. The
// number may lie outside 1 to 143 (those build nothing).
int VRBArrangeObject_decodeKind(const char* name, char lastGroup = '5');

// The object of a kind placed at the matrix on the element, or null: no
// model, no class, or no task manager to join. The name is not used.
VRBArrangeObjectBase* new_ArrangeObject(int kind, const char* boneName, ov::_sSerial::_sMatrix34& matrix,
                                        VRBArrangeArrayElem& element);

// Kinds 12 and 16: a static model tree at the world matrix in the main
// view. Kind 16 hides while a story scene is requested or playing.
class TAOSimpleModel : public VRBArrangeObjectBase, public _acpTask<TAOSimpleModel> {
 public:
  TAOSimpleModel(int kind, VRBArrangeArrayElem& element, const ov::_sSerial::_sMatrix34& matrix, int sceneHide);
  u8 ctrlFunc() override { return 1; }
  u8 calcFunc() override;
  u8 drawFunc() override;

  ov::_sTree m_tree;
  int m_iZero = 0;
  int m_iSceneHide;  // 1: not drawn during a story scene
};

// Takes an object that is being destroyed out of the course manager's
// lists (and counts), if it is still in one.
void VRBArrangeObject_forget(VRBArrangeObjectBase* object);

// Whether a story scene is requested or playing (a missing player is idle).
bool VRBArrangeObject_sceneActive();
