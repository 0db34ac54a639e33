/*
 * Keeps the arranged objects of three stage areas, next, current and previous, in slots 0, 1 and
 * 2, each a linked list in build order. An area change goes through createArrangeObject, which
 * deletes slots, moves lists whose area has only changed its place, and builds the rest from the
 * bones of the enemy arrangement. Each frame, calc and draw walk the arrangement's elements rather
 * than the slot lists and reach the objects through the elements' user pointers, within shared
 * budgets. Slot lists, counts and user pointers must therefore be kept in step whenever an object
 * is built or removed.
 */
#include "game/object/arrange/ArrangeObjectManager.h"

#include <algorithm>
#include <vector>

#include "engine/database/Bone.h"
#include "game/object/ArrangeObject.h"
#include "game/object/arrange/ArrangeObjectManagerHarrok.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/shell/GameLoop.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

VRBArrangeObjectManager* g_pArrangeObjectManager = nullptr;
// Set when an area change arrives before a manager exists; the next manager then builds its slots
// at once.
bool VRBArrangeObjectManager::s_bChangeInit = false;
int VRBArrangeObjectManager::s_iBuiltNum = 0;
int VRBArrangeObjectManager::s_iMovedNum = 0;
int VRBArrangeObjectManager::s_iDeletedNum = 0;

namespace {

constexpr char kSspKey[] = "__ssp__";

// The enemy-arrangement part each slot builds from: next, current, previous.
constexpr int kSlotPart[VRBArrangeObjectManager::kSlots] = {2, 1, 0};
// The stage ring offset each slot's area lies at.
constexpr int kSlotOffset[VRBArrangeObjectManager::kSlots] = {1, 0, -1};

// Needs an element with an entry and a bone, which processCreateArrangeObject checks before
// building; the caller must filter out the dummy element.
const ov::_sSerial::_sMatrix34& boneLocal(const VRBArrangeObjectBase& o) {
  return o.m_pElem->entry->bone->mtxLocal;
}

}  // namespace

// An object destroyed by anyone but its manager (the task manager's end at
// the close of play) leaves the manager's lists, so the manager never
// reaches it. A manager deleting a slot unlinks the slot first.
void VRBArrangeObject_forget(VRBArrangeObjectBase* object) {
  if (g_pArrangeObjectManagerHarrok != nullptr && g_pArrangeObjectManagerHarrok->forget(object)) return;
  VRBArrangeObjectManager* m = g_pArrangeObjectManager;
  if (m == nullptr) return;
  for (int s = 0; s < VRBArrangeObjectManager::kSlots; ++s) {
    // Walking the address of each link lets the head and a middle object be unlinked in the same
    // way.
    VRBArrangeObjectBase** link = &m->m_pSlotHead[s];
    while (*link != nullptr && *link != object) link = &(*link)->m_pNext;
    if (*link == nullptr) continue;
    *link = object->m_pNext;
    // A tail left pointing at a destroyed object would be written through on the next append.
    if (m->m_pBuildTail == object) m->m_pBuildTail = nullptr;
    --m->m_iCount;
    --VRBArrangeObjectBase::s_iTotalNum;
    ++VRBArrangeObjectManager::s_iDeletedNum;
    return;
  }
}

VRBArrangeObjectManager::VRBArrangeObjectManager() : _acpTask<VRBArrangeObjectManager>(LINK_GROUP_HEAD) {}

VRBArrangeObjectManager::~VRBArrangeObjectManager() {
  // Covers a manager destroyed without delete_VRBArrangeObjectManager; after that function the
  // slots are empty and these calls return at once.
  for (int s : {1, 2, 0}) deleteArrangeObject(s);
  if (g_pArrangeObjectManager == this) g_pArrangeObjectManager = nullptr;
}

VRBArrangeObjectManager::AreaSlot* VRBArrangeObjectManager::areaAt(int offset) const {
  return g_pStageManager != nullptr ? g_pStageManager->getStageAreaDataPtr(offset) : nullptr;
}

int VRBArrangeObjectManager::slotLength(int slot) const {
  int n = 0;
  for (const VRBArrangeObjectBase* o = m_pSlotHead[slot]; o != nullptr; o = o->m_pNext) ++n;
  return n;
}

void VRBArrangeObjectManager::deleteArrangeObject(int slot) {
  if (m_pSlotArea[slot] == nullptr && m_pSlotHead[slot] == nullptr) return;
  // The objects end whether or not their area is still loaded: an area
  // unloaded first would otherwise leave them standing on elements the
  // arrangement has dropped.
  VRBArrangeObjectBase* head = m_pSlotHead[slot];
  // Unlinked before any object ends: its destructor calls VRBArrangeObject_forget, which then
  // finds nothing here and does not lower the counts a second time.
  m_pSlotHead[slot] = nullptr;
  if (head != nullptr) {
    // Elements still in the arrangement forget the objects; dropped ones
    // are not touched (their objects' element pointers are only compared).
    std::vector<const VRBArrangeObjectBase*> doomed;
    for (const VRBArrangeObjectBase* o = head; o != nullptr; o = o->m_pNext) doomed.push_back(o);
    std::sort(doomed.begin(), doomed.end());
    if (g_pEnemyArrange != nullptr) {
      for (VRBArrangeArrayElem& e : g_pEnemyArrange->activeList()) {
        if (e.user != nullptr &&
            std::binary_search(doomed.begin(), doomed.end(), static_cast<const VRBArrangeObjectBase*>(e.user))) {
          e.user = nullptr;
        }
      }
    }
    for (VRBArrangeObjectBase* o = head; o != nullptr;) {
      // Read before terminate, after which the object may no longer exist.
      VRBArrangeObjectBase* next = o->m_pNext;
      o->m_pNext = nullptr;
      if (m_pBuildTail == o) m_pBuildTail = nullptr;
      --VRBArrangeObjectBase::s_iTotalNum;
      --m_iCount;
      ++s_iDeletedNum;
      // The base class is not a task; the concrete classes become one through _acpTask, so the
      // task side is reached by a cross cast.
      if (auto* task = dynamic_cast<ov::_sTask*>(o)) {
        task->terminate();
      } else {
        g_dbgConsole.errPrintf("%s:%d\n", "src/vrb_arrange_object_base", 312);
      }
      o = next;
    }
  }
  m_pSlotArea[slot] = nullptr;
  m_iSlotAreaID[slot] = kNoArea;
}

// The caller sets m_pSlotArea[slot] first. An area that is missing, not loaded or yields no object
// leaves the slot marked empty, so a later mode 1 call tries it again.
void VRBArrangeObjectManager::createAO(int slot) {
  AreaSlot* area = m_pSlotArea[slot];
  if (area == nullptr) {
    m_iSlotAreaID[slot] = kNoArea;
    return;
  }
  if (!loaded(area)) {
    m_pSlotArea[slot] = nullptr;
    m_iSlotAreaID[slot] = kNoArea;
    return;
  }
  const int before = m_iCount;
  // Finds the end of a list already in the slot, so new objects are appended; an empty slot gives
  // null, and the first object becomes the head.
  m_pBuildTail = m_pSlotHead[slot];
  while (m_pBuildTail != nullptr && m_pBuildTail->m_pNext != nullptr) m_pBuildTail = m_pBuildTail->m_pNext;
  m_iBuildSlot = slot;
  VRBEnemyArrange_processCallbackByParts(kSlotPart[slot], kSspKey, processCreateArrangeObject, this);
  if (m_iCount != before) {
    m_iSlotAreaID[slot] = static_cast<int>(area->uAreaID);
  } else {
    m_pSlotArea[slot] = nullptr;
    m_iSlotAreaID[slot] = kNoArea;
  }
}

void VRBArrangeObjectManager::processCreateArrangeObject(VRBArrangeArrayElem& element, int, void* user) {
  auto* m = static_cast<VRBArrangeObjectManager*>(user);
  if (element.entry == nullptr || element.entry->bone == nullptr) return;
  const char* name = element.entry->bone->name.c_str();
  const int kind = VRBArrangeObject_decodeKind(name);
  if (kind < 1 || kind >= kArrangeKindNum) return;
  const AreaSlot* area = m->m_pSlotArea[m->m_iBuildSlot];
  if (area == nullptr) return;
  ov::_sSerial::_sMatrix34 world;
  // The bone's matrix is relative to its area; the area's offset places it in the world.
  world.setMul(area->mtxOffset, element.entry->bone->mtxLocal);
  VRBArrangeObjectBase* o = new_ArrangeObject(kind, name, world, element);
  if (o == nullptr) return;
  o->m_pNext = nullptr;
  if (m->m_pBuildTail != nullptr) {
    m->m_pBuildTail->m_pNext = o;
  } else {
    m->m_pSlotHead[m->m_iBuildSlot] = o;
  }
  m->m_pBuildTail = o;
  ++m->m_iCount;
  ++s_iBuiltNum;
}

void VRBArrangeObjectManager::updateArrangeObjectMatrix(int slot) {
  const AreaSlot* area = m_pSlotArea[slot];
  if (!loaded(area)) return;
  for (VRBArrangeObjectBase* o = m_pSlotHead[slot]; o != nullptr; o = o->m_pNext) {
    if (o->m_pElem != &g_ElemDummy) o->m_matWorld.setMul(area->mtxOffset, boneLocal(*o));
  }
}

// The slot `to` must already be empty and have its new area set: an old list there would be lost,
// and the matrices are recomputed from that area. The objects themselves live on with their tasks
// and elements.
void VRBArrangeObjectManager::moveSlot(int from, int to) {
  m_iSlotAreaID[to] = m_iSlotAreaID[from];
  m_pSlotHead[to] = m_pSlotHead[from];
  s_iMovedNum += slotLength(to);
  m_pSlotHead[from] = nullptr;
  m_pSlotArea[from] = nullptr;
  m_iSlotAreaID[from] = kNoArea;
  updateArrangeObjectMatrix(to);
}

void VRBArrangeObjectManager::createArrangeObject(int mode) {
  if (mode < 0 || mode > 2) return;
  const int now = g_pStageManager != nullptr ? g_pStageManager->slotAt(0) : 0;
  // Modes 0 and 2 rebuild all three slots; mode 1 keeps what it can.
  if (mode == 0 || mode == 2) {
    for (int s : {1, 2, 0}) deleteArrangeObject(s);
    m_iLastAreaIndex = now;
    for (int s = 0; s < kSlots; ++s) m_pSlotArea[s] = areaAt(kSlotOffset[s]);
    for (int s : {2, 0, 1}) createAO(s);
    return;
  }
  if (now != m_iLastAreaIndex) {
    // Slots are handled from previous to next, because each may take over the list of the one
    // before it in number. With areas 5, 6 and 7 as previous, current and next, one step forward
    // deletes 5, moves 6 and 7 one slot on and builds only 8.
    deleteArrangeObject(2);
    m_iLastAreaIndex = now;
    m_pSlotArea[2] = areaAt(-1);
    if (loaded(m_pSlotArea[1]) && loaded(m_pSlotArea[2]) &&
        static_cast<int>(m_pSlotArea[2]->uAreaID) == m_iSlotAreaID[1]) {
      moveSlot(1, 2);
    } else {
      createAO(2);
    }
    // After a move slot 1 is already empty and this returns at once; otherwise it ends the objects
    // that slot 2 did not take over.
    deleteArrangeObject(1);
    m_pSlotArea[1] = areaAt(0);
    if (loaded(m_pSlotArea[0]) && loaded(m_pSlotArea[1]) &&
        static_cast<int>(m_pSlotArea[1]->uAreaID) == m_iSlotAreaID[0]) {
      moveSlot(0, 1);
    } else {
      createAO(1);
    }
    deleteArrangeObject(0);
    m_pSlotArea[0] = areaAt(1);
    createAO(0);
    return;
  }
  // The stage index is unchanged, so only slots that are empty, have no area now or whose area id
  // differs are built again.
  for (int s = 0; s < kSlots; ++s) {
    AreaSlot* area = areaAt(kSlotOffset[s]);
    if (m_pSlotArea[s] == nullptr || area == nullptr || static_cast<int>(area->uAreaID) != m_iSlotAreaID[s]) {
      deleteArrangeObject(s);
      m_pSlotArea[s] = area;
      createAO(s);
    }
  }
}

void VRBArrangeObjectManager::ctrl() {
  if (!VRBArrangeObject_sceneActive()) VRBArrangeObject_ctrlPlant();
}

void VRBArrangeObjectManager::calcArrangeObject(VRBArrangeArrayElem& element, int, void*) {
  auto* o = static_cast<VRBArrangeObjectBase*>(element.user);
  if (o == nullptr) return;
  // Runs even when the calc is switched off or the budget is spent; its result is not counted.
  o->ctrlFunc();
  if (o->m_bCalc != 0 && VRBArrangeObjectBase::s_bCalc && !g_bStageScorePause &&
      VRBArrangeObjectBase::s_iCalcNum < VRBArrangeObjectBase::s_iCalcNumMax) {
    if (o->calcFunc() != 0) ++VRBArrangeObjectBase::s_iCalcNum;
  }
}

void VRBArrangeObjectManager::drawArrangeObject(VRBArrangeArrayElem& element, int, void*) {
  auto* o = static_cast<VRBArrangeObjectBase*>(element.user);
  if (o == nullptr) return;
  if (o->m_bDraw != 0 && VRBArrangeObjectBase::s_bDraw &&
      VRBArrangeObjectBase::s_iDrawNum < VRBArrangeObjectBase::s_iDrawNumMax) {
    if (o->drawFunc() != 0) ++VRBArrangeObjectBase::s_iDrawNum;
  }
}

void VRBArrangeObjectManager::calc() {
  if (VRBArrangeObject_sceneActive()) return;
  VRBEnemyArrange_processCallback(kSspKey, calcArrangeObject, nullptr);
}

void VRBArrangeObjectManager::draw() {
  if (VRBArrangeObject_sceneActive()) return;
  VRBEnemyArrange_processCallback(kSspKey, drawArrangeObject, nullptr);
  if (!VRBArrangeObject_sceneActive()) {
    // Resetting both counts here, after the draw walk, lets the next frame's calc start from zero
    // as well.
    VRBArrangeObjectBase::s_iDrawNum = 0;
    VRBArrangeObjectBase::s_iCalcNum = 0;
  }
}

void new_VRBArrangeObjectManager() {
  g_standInLog.add(nullptr, "new_VRBArrangeObjectManager()");
  // The manager's constructor joins the current task manager, so one must exist before the manager
  // is created.
  if (_acpTaskManager::getCurrentTaskManagerPtr() == nullptr) {
    g_dbgConsole.errPrintf("new_VRBArrangeObjectManager: no game task manager to join\n");
    return;
  }
  auto* m = new VRBArrangeObjectManager;
  if (VRBArrangeObjectManager::s_bChangeInit) {
    m->createArrangeObject(0);
    VRBArrangeObjectManager::s_bChangeInit = false;
  }
  VRBArrangeObject_initPlant();
  m->attachProc(_acpTaskManager::LEVEL_CONTROL, &VRBArrangeObjectManager::ctrl);
  m->attachProc(_acpTaskManager::LEVEL_CALC, &VRBArrangeObjectManager::calc);
  m->attachProc(_acpTaskManager::LEVEL_DRAW, &VRBArrangeObjectManager::draw);
  g_pArrangeObjectManager = m;
}

void delete_VRBArrangeObjectManager() {
  g_standInLog.add(nullptr, "delete_VRBArrangeObjectManager()");
  VRBArrangeObjectManager* m = g_pArrangeObjectManager;
  if (m == nullptr) return;
  for (int s : {1, 2, 0}) m->deleteArrangeObject(s);
  // Cleared before terminate, so area changes that come later are only noted in s_bChangeInit.
  g_pArrangeObjectManager = nullptr;
  // A deleted manager must not walk the next play's elements.
  m->terminate();
}

void VRBArrangeObjectManager_changeArea(int mode) {
  g_standInLog.add(nullptr, "VRBArrangeObjectManager_changeArea(%d)", mode);
  if (g_pArrangeObjectManager == nullptr) {
    VRBArrangeObjectManager::s_bChangeInit = true;
    return;
  }
  // While s_bChangeInit is still set, the requested mode is replaced by a full rebuild.
  g_pArrangeObjectManager->createArrangeObject(VRBArrangeObjectManager::s_bChangeInit ? 0 : mode);
}
