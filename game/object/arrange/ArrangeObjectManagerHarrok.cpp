/*
 * Gathers a story scene's scenery in one linked list and turns it, frame by frame, into a
 * null-terminated array sorted by depth. Creation appends to the list and the done call allocates
 * the array; until then calc and draw return at once. calc runs the objects in list order and
 * fills the array that draw walks, so calc has to come first. Deletion is requested by a flag that
 * ctrl acts on. The calc and draw budgets are counters in VRBArrangeObjectBase, zeroed at the end
 * of draw.
 */
#include "game/object/arrange/ArrangeObjectManagerHarrok.h"

#include <algorithm>

#include "engine/database/Bone.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

VRBArrangeObjectManagerHarrok* g_pArrangeObjectManagerHarrok = nullptr;

namespace {

// The story scenes' stage models carry no pedestals (group digit '5').
constexpr char kLastGroup = '4';

void endObject(VRBArrangeObjectBase* o) {
  --VRBArrangeObjectBase::s_iTotalNum;
  if (auto* task = dynamic_cast<ov::_sTask*>(o)) {
    task->terminate();
  } else {
    g_dbgConsole.errPrintf("%s:%d\n", "src/vrb_arrange_object_harrok", 1);
  }
}

// Without a camera the unit matrix stands in, so an object's world z is then taken as its depth.
const ov::_sSerial::_sMatrix34& viewMatrix() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  const acpCamera* camera = cameras != nullptr ? cameras->getCamera(cameras->m_iCurrentIndex) : nullptr;
  return camera != nullptr ? camera->mtxView : ov::_sSerial::_sMatrix34::unit;
}

}  // namespace

VRBArrangeObjectManagerHarrok::VRBArrangeObjectManagerHarrok()
    : _acpTask<VRBArrangeObjectManagerHarrok>(LINK_GROUP_HEAD) {
  init();
}

VRBArrangeObjectManagerHarrok::~VRBArrangeObjectManagerHarrok() {
  terminate();
  // delete_VRBArrangeObjectManagerHarrok forgets the manager before its task ends, so the global
  // may point to a newer one by now and must then be left alone.
  if (g_pArrangeObjectManagerHarrok == this) g_pArrangeObjectManagerHarrok = nullptr;
}

// Drops the list pointers without ending any object, so it fits a manager whose list is empty, as
// in the constructor.
void VRBArrangeObjectManagerHarrok::init() {
  m_iZero0 = m_iZero1 = 0;
  m_iCount = 0;
  m_pHead = m_pTail = nullptr;
  m_bDeleteReq = 0;
  m_pRunList.reset();
  m_iRunListSize = 0;
  VRBArrangeObject_initPlant();
}

// May run twice, from the delete function and again from the destructor: the second pass finds no
// head and no run list.
void VRBArrangeObjectManagerHarrok::terminate() {
  m_pRunList.reset();
  m_iRunListSize = 0;
  HarrokDeleteArrangeObject();
}

void VRBArrangeObjectManagerHarrok::HarrokDeleteArrangeObject() {
  VRBArrangeObjectBase* o = m_pHead;
  // Unlinked first: an object's end must not find itself still listed.
  m_pHead = m_pTail = nullptr;
  while (o != nullptr) {
    VRBArrangeObjectBase* next = o->m_pNext;
    o->m_pNext = nullptr;
    --m_iCount;
    endObject(o);
    o = next;
  }
  // Cuts this frame's run list, so that a draw before the next calc meets none of the ended
  // objects.
  if (m_pRunList != nullptr) m_pRunList[0] = nullptr;
}

// Walks with a trailing pointer, as the list links one way: forgetting B in A, B, C links A to C,
// and forgetting C makes B the tail. An object that HarrokDeleteArrangeObject is ending is already
// unlinked, so it gives false and the counts do not fall twice.
bool VRBArrangeObjectManagerHarrok::forget(VRBArrangeObjectBase* object) {
  VRBArrangeObjectBase* before = nullptr;
  VRBArrangeObjectBase* o = m_pHead;
  while (o != nullptr && o != object) {
    before = o;
    o = o->m_pNext;
  }
  if (o == nullptr) return false;
  (before != nullptr ? before->m_pNext : m_pHead) = o->m_pNext;
  if (m_pTail == o) m_pTail = before;
  --m_iCount;
  --VRBArrangeObjectBase::s_iTotalNum;
  if (m_pRunList != nullptr) {
    VRBArrangeObjectBase** end = m_pRunList.get() + m_iRunListSize;
    VRBArrangeObjectBase** kept = std::remove(m_pRunList.get(), end, object);
    // The gap is closed in order and the freed end nulled: A, B, C, null without B becomes A, C,
    // null, null.
    std::fill(kept, end, nullptr);
  }
  return true;
}

void VRBArrangeObjectManagerHarrok::HarrokCreateArrangeObject(ov::_sSerial::_sBone* bone,
                                                             const ov::_sSerial::_sMatrix34* matrix) {
  if (bone == nullptr) return;
  const char* name = bone->name.c_str();
  const int kind = VRBArrangeObject_decodeKind(name, kLastGroup);
  if (kind < 1 || kind >= kArrangeKindNum) return;
  ov::_sSerial::_sMatrix34 world;
  world.setMul(matrix != nullptr ? *matrix : ov::_sSerial::_sMatrix34::unit, bone->mtxLocal);
  VRBArrangeObjectBase* o = new_ArrangeObject(kind, name, world, g_ElemDummy);
  if (o == nullptr) return;
  o->m_pNext = nullptr;
  (m_pTail != nullptr ? m_pTail->m_pNext : m_pHead) = o;
  m_pTail = o;
  ++m_iCount;
}

void VRBArrangeObjectManagerHarrok::HarrokCreateArrangeObjectDone() {
  // One entry more than the objects, for the closing null: five objects take six entries.
  m_iRunListSize = m_iCount + 1;
  m_pRunList = std::make_unique<VRBArrangeObjectBase*[]>(static_cast<size_t>(m_iRunListSize));
  m_pRunList[0] = nullptr;
}

std::vector<VRBArrangeObjectBase*> VRBArrangeObjectManagerHarrok::runList() const {
  std::vector<VRBArrangeObjectBase*> out;
  for (int i = 0; m_pRunList != nullptr && i < m_iRunListSize && m_pRunList[i] != nullptr; ++i) {
    out.push_back(m_pRunList[i]);
  }
  return out;
}

void VRBArrangeObjectManagerHarrok::ctrl() {
  if (m_bDeleteReq != 0) {
    HarrokDeleteArrangeObject();
    m_bDeleteReq = 0;
  } else if (VRBArrangeObject_sceneActive()) {
    VRBArrangeObject_ctrlPlant();
  }
}

void VRBArrangeObjectManagerHarrok::calc() {
  if (m_pRunList == nullptr) return;
  // Emptied before the returns below, so a frame that stops here leaves draw nothing of the last
  // frame.
  m_pRunList[0] = nullptr;
  if (!VRBArrangeObject_sceneActive() || m_pHead == nullptr) return;
  // Objects made after the done call get their places too.
  if (m_iRunListSize < m_iCount + 1) {
    m_iRunListSize = m_iCount + 1;
    m_pRunList = std::make_unique<VRBArrangeObjectBase*[]>(static_cast<size_t>(m_iRunListSize));
  }
  const ov::_sSerial::_sMatrix34& view = viewMatrix();
  m_depth.clear();
  for (VRBArrangeObjectBase* o = m_pHead; o != nullptr; o = o->m_pNext) {
    const auto& w = o->m_matWorld.m;
    // Depth of the object's origin in camera space, positive behind the camera: 12 is skipped,
    // while 8 and -50 stay.
    const float z = view.m[2][0] * w[0][3] + view.m[2][1] * w[1][3] + view.m[2][2] * w[2][3] + view.m[2][3];
    if (z > kBehindMax) continue;
    o->ctrlFunc();
    // The budget is spent in creation order, since the sort comes later, and just by objects whose
    // calcFunc reports work. One left without its calc is still listed for drawing.
    if (o->m_bCalc != 0 && VRBArrangeObjectBase::s_bCalc && !g_bStageScorePause &&
        VRBArrangeObjectBase::s_iCalcNum < VRBArrangeObjectBase::s_iCalcNumMax) {
      if (o->calcFunc() != 0) ++VRBArrangeObjectBase::s_iCalcNum;
    }
    m_depth.push_back({o, z});
  }
  // The camera looks along -z: the largest depth is the nearest.
  std::stable_sort(m_depth.begin(), m_depth.end(), [](const SDepth& a, const SDepth& b) { return a.z > b.z; });
  // m_depth holds no more than m_iCount objects, so the closing null fits in the entry kept for
  // it.
  for (size_t i = 0; i < m_depth.size(); ++i) m_pRunList[i] = m_depth[i].object;
  m_pRunList[m_depth.size()] = nullptr;
}

void VRBArrangeObjectManagerHarrok::draw() {
  if (m_pRunList == nullptr) return;
  if (!VRBArrangeObject_sceneActive()) return;
  if (m_pHead != nullptr) {
    for (int i = 0; i < m_iCount && i < m_iRunListSize && m_pRunList[i] != nullptr; ++i) {
      VRBArrangeObjectBase* o = m_pRunList[i];
      // The nearest come first, so when the budget runs out it is the farthest objects that go
      // undrawn.
      if (o->m_bDraw != 0 && VRBArrangeObjectBase::s_bDraw &&
          VRBArrangeObjectBase::s_iDrawNum < VRBArrangeObjectBase::s_iDrawNumMax) {
        if (o->drawFunc() != 0) ++VRBArrangeObjectBase::s_iDrawNum;
      }
    }
  }
  VRBArrangeObjectBase::s_iDrawNum = 0;
  VRBArrangeObjectBase::s_iCalcNum = 0;
}

void new_VRBArrangeObjectManagerHarrok() {
  g_ElemDummy = VRBArrangeArrayElem{};
  if (_acpTaskManager::getCurrentTaskManagerPtr() == nullptr) {
    g_dbgConsole.errPrintf("new_VRBArrangeObjectManagerHarrok: no game task manager to join\n");
    return;
  }
  auto* m = new VRBArrangeObjectManagerHarrok;
  m->attachProc(_acpTaskManager::LEVEL_CONTROL, &VRBArrangeObjectManagerHarrok::ctrl);
  m->attachProc(_acpTaskManager::LEVEL_CALC, &VRBArrangeObjectManagerHarrok::calc);
  m->attachProc(_acpTaskManager::LEVEL_DRAW, &VRBArrangeObjectManagerHarrok::draw);
  g_pArrangeObjectManagerHarrok = m;
}

void delete_VRBArrangeObjectManagerHarrok() {
  VRBArrangeObjectManagerHarrok* m = g_pArrangeObjectManagerHarrok;
  if (m == nullptr) return;
  // The manager itself is not deleted here: with its run list gone, the attached calc and draw
  // return at once.
  m->terminate();
  g_pArrangeObjectManagerHarrok = nullptr;
}

void gHarrokCreateArrangeObject(ov::_sSerial::_sBone* bone, ov::_sSerial::_sMatrix34* matrix) {
  const char* name = bone != nullptr && bone->name.c_str() != nullptr ? bone->name.c_str() : "null";
  const ov::_sSerial::_sMatrix34& m = matrix != nullptr ? *matrix : ov::_sSerial::_sMatrix34::unit;
  g_standInLog.add(bone, "gHarrokCreateArrangeObject(%s, %g, %g, %g)", name, static_cast<double>(m.m[0][3]),
                   static_cast<double>(m.m[1][3]), static_cast<double>(m.m[2][3]));
  if (g_pArrangeObjectManagerHarrok != nullptr) g_pArrangeObjectManagerHarrok->HarrokCreateArrangeObject(bone, matrix);
}

void gHarrokCreateArrangeObjectDone() {
  g_standInLog.add(nullptr, "gHarrokCreateArrangeObjectDone()");
  if (g_pArrangeObjectManagerHarrok != nullptr) g_pArrangeObjectManagerHarrok->HarrokCreateArrangeObjectDone();
}

void gHarrokDeleteArrangeObject() {
  g_standInLog.add(nullptr, "gHarrokDeleteArrangeObject()");
  if (g_pArrangeObjectManagerHarrok != nullptr) g_pArrangeObjectManagerHarrok->HarrokDeleteArrangeObjectReq();
}
