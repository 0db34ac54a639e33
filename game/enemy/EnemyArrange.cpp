/*
 * Finds named course points near the game camera for enemy code. makeList turns the bones of the
 * stage's control model into entries, makeActiveList links those of three neighbouring areas into
 * the active list, and calc measures and sorts that list, so the look-ups walk it nearest first.
 * Active points hold pointers into m_entries, so the list must be emptied before the entries
 * change. The area ids lie in a ring of three that turns by one when the course advances, which
 * keeps the points of the two areas still in use. The free functions at the end forward to
 * g_pEnemyArrange and cope with its absence.
 */
#include "game/enemy/EnemyArrange.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "game/enemy/EnemyManager.h"
#include "game/object/ArrangeObject.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"

using ov::_sSerial::_sBone;
using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

TEnemyArrange* g_pEnemyArrange = nullptr;
// No stage in makeList's loop equals -1, so no entries are collected until a stage is set.
int TEnemyArrange::s_iStageNo = -1;
bool TEnemyArrange::s_bChangeInit = false;

namespace {

constexpr int kStages = 8;  // stages 0-7 have control models (stage 7 shares stage 5's)

// A point bone: its name holds a separator and a second one after it.
bool isPointName(const char* name) {
  // The second search starts past the first separator: "a__nrm__b" is a point, "a__b" and "a___b"
  // are not. A single underscore, as in "parts01b_05", does not count.
  const char* first = std::strstr(name, "__");
  return first != nullptr && std::strstr(first + 2, "__") != nullptr;
}

// Case-sensitive; an empty pattern matches every name.
bool contains(const _sBone* bone, const char* pattern) { return std::strstr(bone->name.c_str(), pattern) != nullptr; }

const _sVector3d& translationOf(const _sBone* bone) { return bone->translation; }

}  // namespace

TEnemyArrange::TEnemyArrange() { init(); }

TEnemyArrange::~TEnemyArrange() {
  if (g_pEnemyArrange == this) g_pEnemyArrange = nullptr;
}

void TEnemyArrange::init() {
  g_pEnemyArrange = this;
  clearAreaID();
  m_iRingBase = 0;
  // The bank must be loaded before makeList, which looks the control models up in it.
  if (g_pBankManager != nullptr) g_pBankManager->loadFileXaf(vrbBankManager::BANK_ARRANGE);
  makeList();
  if (s_bChangeInit) {
    VRBArrangeObjectManager_changeArea(makeActiveList(0) != 0 ? 1 : 2);
    s_bChangeInit = false;
  }
  attachProc(_acpTaskManager::LEVEL_CALC, &TEnemyArrange::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TEnemyArrange::draw);
}

void TEnemyArrange::setStage(int stage) {
  s_iStageNo = stage;
  makeList();
}

void TEnemyArrange::changeArea() {
  // The result is 0 only after a whole rebuild. The arranged objects are then told 2, and 1 in
  // every other case, even when nothing changed.
  const int r = makeActiveList(s_bChangeInit ? 0 : 3);
  VRBArrangeObjectManager_changeArea(r != 0 ? 1 : 2);
}

void TEnemyArrange::makeList() {
  // The active list points into the entries: both go together, so a list
  // that cannot be rebuilt (no stage manager) never outlives its bones.
  m_active.clear();
  clearAreaID();
  m_entries.clear();
  for (int s = 0; s < kStages && g_pBankManager != nullptr; ++s) {
    char name[64];
    const int model = s == 7 ? 5 : s;
    std::snprintf(name, sizeof name, "enemyctrl/stage%02d/stage%02d.efo", model, model);
    if (!g_pBankManager->isSceneDatabase(name)) continue;
    // Unplayed models are walked too, because collectBones also sets the default matrices of their
    // bones. With stage 7 set, stage05.efo is walked twice: at s = 5 without adding entries, at s
    // = 7 adding them.
    collectBones(g_pBankManager->getSceneDatabase(name, 0), s == s_iStageNo);
  }
  makeActiveList(0);
  VRBArrangeObjectManager_changeArea(2);
}

void TEnemyArrange::collectBones(ov::_sSerial::_sSceneDatabase* db, bool played) {
  if (db == nullptr) return;
  // New entries may move the old ones: the active list is made again.
  if (played) {
    m_active.clear();
    clearAreaID();
  }
  for (s32 k = 0; k < db->getSkeletonNumber(); ++k) {
    const ov::_sSerial::_sSkeleton* skeleton = db->getSkeleton(k);
    if (skeleton == nullptr) continue;
    for (s32 b = 0; b < skeleton->getBoneNumber(); ++b) {
      _sBone* bone = skeleton->getBone(b);
      if (bone == nullptr || !isPointName(bone->name.c_str())) continue;
      bone->mtxDefault = bone->mtxLocal;
      if (played) m_entries.push_back({bone, std::strstr(bone->name.c_str(), "__ssp__") != nullptr ? 1 : 0});
    }
  }
}

// Parts 0, 1 and 2 stand for the stage manager's slots -1, 0 and 1. The caller must have checked
// g_pStageManager. New points go to the back with distance 0 and are put in order by the next
// calc.
void TEnemyArrange::addPart(int part) {
  const VRBStageManager::AreaSlot* slotData = g_pStageManager->getStageAreaDataPtr(part - 1);
  if (slotData->pArea == nullptr) return;
  setAreaID(part, slotData->uAreaID);
  const char* area = slotData->pArea->partName != nullptr ? slotData->pArea->partName : "";
  const size_t length = std::strlen(area);
  for (VRBArrangeArrayElemEnecon& entry : m_entries) {
    // Only the area name's length is compared, so "parts01b" also takes bones of "parts01b_05",
    // and an empty name takes every entry.
    if (std::strncmp(entry.bone->name.c_str(), area, length) != 0) continue;
    VRBArrangeArrayElem point;
    point.entry = &entry;
    point.areaID = slotData->uAreaID;
    m_active.push_back(point);
  }
}

int TEnemyArrange::makeActiveList(int mode) {
  if (g_pStageManager == nullptr) return 4;
  if (mode == 3) {
    const VRBStageManager::AreaSlot* now = g_pStageManager->getStageAreaDataPtr(0);
    if (now->pArea == nullptr) return makeActiveList(0);
    // The current area is unchanged, so only the next slot can bring something new, for instance
    // when the course ahead has been chosen since the last call.
    if (now->uAreaID == getAreaID(1)) {
      const VRBStageManager::AreaSlot* next = g_pStageManager->getStageAreaDataPtr(1);
      if (next->pArea != nullptr && next->uAreaID != getAreaID(2)) {
        deleteActiveList(2);
        addPart(2);
        return 2;
      }
      return 4;
    }
    // If the new current area was the next one, one step forward is enough; a jump anywhere else
    // rebuilds the list.
    return makeActiveList(now->uAreaID == getAreaID(2) ? 1 : 0);
  }
  switch (mode) {
    case 0:
      m_active.clear();
      // An empty slot leaves its part without an area, not with the one it
      // had before.
      clearAreaID();
      addPart(0);
      addPart(1);
      addPart(2);
      break;
    case 1:
      deleteActiveList(0);
      // Turning the base renames the parts without moving ids. With ids A, B, C as previous,
      // current and next, A is deleted first, then B becomes previous and C current, and the slot
      // A left free is filled by addPart(2).
      m_iRingBase = (m_iRingBase + 1) % 3;
      addPart(2);
      break;
    case 2:
      addPart(2);
      break;
    default:
      break;
  }
  return mode;
}

void TEnemyArrange::deleteActiveList(int part) {
  const unsigned long id = getAreaID(part);
  // Points are matched by area id, not by part, so parts that share an id lose their points
  // together.
  m_active.remove_if([id](const VRBArrangeArrayElem& p) { return p.areaID == id; });
  setAreaID(part, kNoArea);
}

int TEnemyArrange::area2id(unsigned long id) const {
  for (int part = 0; part < 3; ++part) {
    if (getAreaID(part) == id) return part - 1;
  }
  return 2;
}

void TEnemyArrange::calc() {
  const _sVector3d* camera = gEnemyManager_getCamPos();
  // Without a camera or stage manager the old distances stay, but the sort and the ranks below
  // still run.
  if (camera != nullptr && g_pStageManager != nullptr) {
    // The camera in each part's own frame, once a frame.
    bool held[3] = {};
    _sVector3d local[3];
    for (int part = 0; part < 3; ++part) {
      const VRBStageManager::AreaSlot* slotData = g_pStageManager->getStageAreaDataPtr(part - 1);
      if (slotData->pArea == nullptr) continue;
      _sMatrix34 inverse;
      // Bone translations are in the area's frame. Moving the camera into that frame takes one
      // inverse per part instead of a transform per point.
      inverse.setInverse34(slotData->mtxOffset);
      const auto& m = inverse.m;
      local[part] = {m[0][0] * camera->x + m[0][1] * camera->y + m[0][2] * camera->z + m[0][3],
                     m[1][0] * camera->x + m[1][1] * camera->y + m[1][2] * camera->z + m[1][3],
                     m[2][0] * camera->x + m[2][1] * camera->y + m[2][2] * camera->z + m[2][3]};
      held[part] = true;
    }
    for (VRBArrangeArrayElem& point : m_active) {
      int part = 0;
      while (part < 3 && getAreaID(part) != point.areaID) ++part;
      // A point of no part (its area was replaced under it) keeps its
      // distance until it leaves the list.
      if (part == 3 || !held[part]) continue;
      const _sVector3d& t = translationOf(point.entry->bone);
      const float dx = t.x - local[part].x, dy = t.y - local[part].y, dz = t.z - local[part].z;
      point.distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
  }
  // std::list::sort is a stable merge sort: equal distances keep their order.
  m_active.sort([](const VRBArrangeArrayElem& a, const VRBArrangeArrayElem& b) { return a.distance < b.distance; });
  int rank = 0;
  // Types 0, 1, 0 in sorted order get ranks 0, 1, 2 and ranks in type 0, 0, 1.
  int inType[2] = {0, 0};
  for (VRBArrangeArrayElem& point : m_active) {
    point.rank = rank++;
    point.rankInType = inType[point.entry->type != 0 ? 1 : 0]++;
  }
}

int TEnemyArrange::processBonesByNameFromList(List& list, const char* pattern, int max, VRBArrangeCallback callback,
                                              void* user, float maxDistance, bool stopAtMax, int part) const {
  if (pattern == nullptr) return 0;
  // A part outside 0 to 3 gets kNoArea, the id an empty part has.
  const unsigned long id = part >= 0 && part < 3 ? getAreaID(part) : kNoArea;
  int taken = 0;
  for (VRBArrangeArrayElem& point : list) {
    if (stopAtMax && taken >= max) break;
    if (part != 3 && point.areaID != id) continue;
    if (!contains(point.entry->bone, pattern) || point.distance > maxDistance) continue;
    // The callback runs inside the walk over the list, so it must not remove the point it is
    // given.
    if (taken < max && callback != nullptr) callback(point, taken, user);
    // Matches beyond max are still counted unless stopAtMax is set: with max 2 and four matches
    // the result is 4, or 2 with stopAtMax.
    ++taken;
  }
  return taken;
}

// The index stays inside m_result because getMatrix limits n to kSearchMax first.
void TEnemyArrange::storeResult(VRBArrangeArrayElem& point, int index, void* user) {
  static_cast<TEnemyArrange*>(user)->m_result[index] = &point;
}

int TEnemyArrange::getMatrix(_sMatrix34* out, const char* pattern, int n, float maxDistance) {
  if (n > kSearchMax) {
    g_dbgConsole.errPrintf("searchMax changed to  %d (requested:%d)\n", kSearchMax, n);
    n = kSearchMax;
  }
  // n below 1 finds nothing: there is nothing to choose among.
  const int found = n >= 1 ? processBonesByNameFromList(m_active, pattern, n, storeResult, this, maxDistance, true, 3)
                           : 0;
  if (found == 0) {
    g_dbgConsole.printf("ARRANGE:not found %s %d %f\n", pattern != nullptr ? pattern : "(null)", n,
                        static_cast<double>(maxDistance));
    return 0;
  }
  // With n = 1 no random number is drawn. With n = 4 and three matches, the remainder by 3 picks
  // among those three.
  const int choice = n == 1 ? 0 : static_cast<int>(ov::_sRandom::getRandMT_U32() % static_cast<u32>(found));
  const VRBArrangeArrayElem* point = m_result[choice];
  if (out != nullptr) *out = worldMatrix(*point);
  return found;
}

_sMatrix34 TEnemyArrange::worldMatrix(const VRBArrangeArrayElem& point) const {
  const _sMatrix34& offset =
      g_pStageManager != nullptr ? g_pStageManager->getOffsetMatrixByAreaID(point.areaID) : _sMatrix34::unit;
  return offset * point.entry->bone->mtxLocal;
}

void TEnemyArrange::reloadList(void*) {
  clearAreaID();
  makeList();
}

void TEnemyArrange::reloadFile(void*) {
  if (g_pBankManager != nullptr) {
    // The bones go with the bank: forget them before it is unloaded.
    m_active.clear();
    m_entries.clear();
    g_pBankManager->deleteFileXaf(vrbBankManager::BANK_ARRANGE);
    g_pBankManager->loadFileXaf(vrbBankManager::BANK_ARRANGE);
  }
  // The newly loaded bank has its own bones, so the entries must be collected again before any
  // look-up.
  reloadList(nullptr);
}

// The pointer can be dropped because init, run by the constructor, stores the object in
// g_pEnemyArrange.
void new_VRBEnemyArrange() { new TEnemyArrange(); }

void delete_VRBEnemyArrange() { g_pEnemyArrange = nullptr; }

void VRBEnemyArrange_setStage(int stage) {
  if (g_pEnemyArrange != nullptr) {
    g_pEnemyArrange->setStage(stage);
  } else {
    // The number is kept for the makeList call that runs when an arrangement is created.
    TEnemyArrange::s_iStageNo = stage;
  }
}

int VRBEnemyArrange_getStageNo() { return TEnemyArrange::s_iStageNo; }

void VRBEnemyArrange_changeArea() {
  if (g_pEnemyArrange != nullptr) {
    g_pEnemyArrange->changeArea();
    return;
  }
  TEnemyArrange::s_bChangeInit = true;
  VRBArrangeObjectManager_changeArea(1);
}

int VRBEnemyArrange_processCallbackByParts(int part, const char* pattern, VRBArrangeCallback callback, void* user) {
  if (g_pEnemyArrange == nullptr) return 0;
  // With stopAtMax off every match is counted, and only indices below 65536 reach the callback.
  return g_pEnemyArrange->processBonesByNameFromList(g_pEnemyArrange->activeList(), pattern, 65536, callback, user,
                                                     TEnemyArrange::kFar, false, part);
}

int VRBEnemyArrange_processCallback(const char* pattern, VRBArrangeCallback callback, void* user) {
  return VRBEnemyArrange_processCallbackByParts(3, pattern, callback, user);
}

int VRBEnemyArrange_getMatrix(_sMatrix34* out, const char* pattern, int n, float maxDistance) {
  return g_pEnemyArrange != nullptr ? g_pEnemyArrange->getMatrix(out, pattern, n, maxDistance) : 0;
}

int VRBEnemyArrange_getPosition(_sVector3d* out, const char* pattern, int n, float maxDistance) {
  _sMatrix34 m;
  const int found = VRBEnemyArrange_getMatrix(&m, pattern, n, maxDistance);
  // The fourth column of the matrix is its translation. m is read only after a match has filled
  // it.
  if (found != 0 && out != nullptr) *out = {m.m[0][3], m.m[1][3], m.m[2][3]};
  return found;
}

float VRBEnemyArrange_getDistanceToNearestPosition() {
  if (g_pEnemyArrange == nullptr) return 0.0f;
  const TEnemyArrange::List& list = g_pEnemyArrange->activeList();
  // The front is the nearest point only after calc has sorted the list; right after a rebuild its
  // distance is 0.
  return list.empty() ? TEnemyArrange::kFar : list.front().distance;
}
