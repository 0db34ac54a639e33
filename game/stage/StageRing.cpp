// The ring of area slots: building a slot for an area, placing the slots by
// chaining the areas' link transforms, the area change and the re-basing.
#include <cmath>
#include <cstring>

#include "anim/AnimDatabase.h"
#include "engine/database/SceneDatabase.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionModule.h"
#include "game/enemy/EnemyManager.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/Coin.h"

using ov::_sSerial::_sMatrix34;

namespace {

// An area's ground: its collision division as the land module, linked into
// the collision manager's land cell.
VRBCollisionModule* landModule(const char* file) { return new VRBCollisionLandModule(file); }

// Used by setAreaTbl each time it builds a ground, so a change through setGroundMaker leaves the
// grounds already held by slots as they are.
VRBStageManager::GroundMaker s_groundMaker = &landModule;

// A descriptor's file: null and the empty name name none (the bank manager
// would take the empty name for its first file).
bool named(const char* file) { return file != nullptr && file[0] != '\0'; }

// The rotation of a quaternion (x, y, z, w), normalised first; a zero (or
// not finite) one is the identity.
_sMatrix34 rotation(f32 x, f32 y, f32 z, f32 w) {
  const f32 norm = std::sqrt(x * x + y * y + z * z + w * w);
  // The negated test also catches a NaN norm, for which norm > 0 is false; isfinite catches a norm
  // that overflowed to infinity.
  if (!(norm > 0.0f) || !std::isfinite(norm)) return _sMatrix34::unit;
  x /= norm;
  y /= norm;
  z /= norm;
  w /= norm;
  // Rows for column vectors, with the translation column left at 0 for linkMatrix to fill. For
  // example (0, 0.7071, 0, 0.7071) gives about 1 at [0][2] and -1 at [2][0], a quarter turn about
  // y that takes +z to +x.
  return {{{1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y - w * z), 2.0f * (x * z + w * y), 0.0f},
           {2.0f * (x * y + w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z - w * x), 0.0f},
           {2.0f * (x * z - w * y), 2.0f * (y * z + w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f}}};
}

// A null area has no next, so calls can be nested to look two areas ahead. The branch indexes an
// area's four links and must be 0 to 3.
const _sm_stage_data_tbl* nextOf(const _sm_stage_data_tbl* area, int branch) {
  return area != nullptr ? area->branch[branch].next : nullptr;
}

const char* splineOf(const _sm_stage_data_tbl* area, int branch) {
  return area != nullptr ? area->branch[branch].spline : nullptr;
}

_sMatrix34 linkOf(const _sm_stage_data_tbl* area, int branch) {
  return VRBStageManager::linkMatrix(splineOf(area, branch));
}

_sMatrix34 inverse(const _sMatrix34& m) {
  _sMatrix34 out;
  out.setInverse34(m);
  return out;
}

}  // namespace

void VRBStageManager::setGroundMaker(GroundMaker maker) { s_groundMaker = maker != nullptr ? maker : &landModule; }

// For stage index 6 the cosine is -1 and the sine nearly 0, so x and z change sign while y is
// kept: a half turn about y.
_sMatrix34 VRBStageManager::startMatrix(int stage) {
  if (stage != 6) return _sMatrix34::unit;
  const f32 angle = 3.1415927f;
  const f32 c = std::cos(angle), s = std::sin(angle);
  return {{{c, 0.0f, s, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}, {-s, 0.0f, c, 0.0f}}};
}

_sMatrix34 VRBStageManager::linkMatrix(const char* spline) {
  if (!named(spline) || g_pBankManager == nullptr) return _sMatrix34::unit;
  return linkMatrix(g_pBankManager->getAnimDatabase(spline, 0), spline);
}

// Gives the next area's transform relative to this one, from the first scene node only. Each
// failure returns the identity, so the chain of areas goes on instead of breaking off.
_sMatrix34 VRBStageManager::linkMatrix(const ixo::AnimDatabase* database, const char* spline) {
  if (database == nullptr) return _sMatrix34::unit;
  if (spline == nullptr) spline = "";
  _sMatrix34 m;
  ov::_sSerial::_sVector3d at;
  if (database->_sceneNodePrimitiveVector.getSize() > 0) {
    const ixo::SceneNodePropertyPrimitive& node = database->_sceneNodePrimitiveVector[0];
    const auto& q = node._quaternion;
    // The packed components are scaled by 32767, so 32767 becomes 1.0; rotation() normalises away
    // what the rounding leaves.
    m = rotation(q.x / 32767.0f, q.y / 32767.0f, q.z / 32767.0f, q.w / 32767.0f);
    at = node._translation;
  } else if (database->_sceneNodePropertyVector.getSize() > 0 && database->_sceneNodePropertyVector[0] != nullptr) {
    g_dbgConsole.printf("old ixo..(%s)\n", spline);
    const ixo::SceneNodeProperty& node = *database->_sceneNodePropertyVector[0];
    m = rotation(node._quaternion.x, node._quaternion.y, node._quaternion.z, node._quaternion.w);
    at = node._translation;
  } else {
    g_dbgConsole.errPrintf("course spline %s has no scene node: the next area follows unmoved\n", spline);
    return _sMatrix34::unit;
  }
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) {
    g_dbgConsole.errPrintf("course spline %s places the next area nowhere: it follows unmoved\n", spline);
    return _sMatrix34::unit;
  }
  m.m[0][3] = at.x;
  m.m[1][3] = at.y;
  m.m[2][3] = at.z;
  return m;
}

void VRBStageManager::place(AreaSlot& slot, const _sMatrix34& m) {
  slot.mtxOffset = m;
  for (int i = 0; i < slot.iTreeNum; ++i) {
    slot.tree[i].mtxBase = m;
    slot.tree[i].update();
  }
}

// Rebuilds one slot's trees and ground for a non-null area. The caller still has to call place()
// and set pArea. The index wraps both ways, so -1 means the last slot.
void VRBStageManager::setAreaTbl(int slotIndex, const _sm_stage_data_tbl* area) {
  AreaSlot& slot = m_areaSlot[(slotIndex % kAreaSlots + kAreaSlots) % kAreaSlots];
  ov::_sSerial::_sSceneDatabase* database =
      named(area->model) && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(area->model, 0) : nullptr;
  // The attract demo shows stage 1's first part in place of its second.
  const char* pattern = area->partName;
  const bool inGame = g_pCoin != nullptr && g_pCoin->flag;
  if (m_iStage == 1 && !inGame && pattern != nullptr && std::strcmp(pattern, "parts01a_02") == 0) {
    pattern = "parts01a_01";
  }
  int count = getSkeletonNum(database, pattern);
  if (count > kTreesPerSlot) count = kTreesPerSlot;
  // The matching skeletons must follow one another in the database, because tree i takes skeleton
  // first + i. Matches beyond kTreesPerSlot get no tree.
  const int first = getSkeletonNo(database, pattern);
  ov::_sSceneManager* manager = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  for (int i = 0; i < count; ++i) {
    ov::_sTree& tree = slot.tree[i];
    tree.initialize(manager, database, database->getSkeleton(first + i));
    tree.setEnableCulling(true);
    if (area->shadow != 0) {
      setStateShadowCasterReceiver(&tree, false);
    } else {
      setStateShadowReceiver(&tree, false);
    }
  }
  // Trees of the slot's last area that this one does not use go now.
  for (int i = count; i < slot.iTreeNum; ++i) slot.tree[i].destroy();
  // Updated only after the loop above, which needs the old count: going from 5 trees to 3 destroys
  // trees 3 and 4.
  slot.iTreeNum = count;
  delete slot.pGround;
  slot.pGround = nullptr;
  if (s_groundMaker != nullptr && named(area->collision)) slot.pGround = s_groundMaker(area->collision);
  // The slot's matrix still holds its previous offset here; the place() call that follows
  // setAreaTbl writes the new one into the same member.
  if (slot.pGround != nullptr) slot.pGround->setMatrixPtr(&slot.mtxOffset, 0);
}

// Fills the current slot and the three ahead by walking the links from m_pNowArea. A slot that
// already holds the right descriptor keeps its trees and ground and is only placed again.
void VRBStageManager::setAreaData() {
  // The current area keeps its offset, so a course change moves only what lies ahead; an empty
  // current slot starts from the stage's start matrix.
  _sMatrix34 m = m_areaSlot[m_iNowSlot].pArea != nullptr ? m_areaSlot[m_iNowSlot].mtxOffset : startMatrix(m_iStage);
  const _sm_stage_data_tbl* area = m_pNowArea;
  for (int i = 0; i < 4; ++i) {
    const int s = slotAt(i);
    AreaSlot& slot = m_areaSlot[s];
    const int branch = i == 0 ? m_iNowCourse : i == 1 ? m_iNextCourse : 0;
    if (area != nullptr) {
      if (area != slot.pArea) {
        setAreaTbl(s, area);
        slot.uAreaID = ++m_uAreaIDCounter;
      } else if (i == 3) {
        slot.uAreaID = ++m_uAreaIDCounter;
      }
      place(slot, m);
    } else {
      // Past the end of the course. The null pArea stored below makes a later fill of this slot go
      // through setAreaTbl again.
      delete slot.pGround;
      slot.pGround = nullptr;
    }
    slot.pArea = area;
    if (area != nullptr) {
      // The link is relative to the area, so it multiplies on the right, and it must be taken
      // before area moves on to the next descriptor.
      m = m * linkOf(area, branch);
      area = nextOf(area, branch);
    }
  }
  VRBEnemyArrange_changeArea();
  m_lod.LODSet(ringView());
}

// Fills the three slots behind the current one. Descriptors link forward only, so each predecessor
// is searched for in the stage's list, and the first row with a branch to the area wins, whichever
// way the players really came.
void VRBStageManager::setAreaDataBefore() {
  _sMatrix34 m = m_areaSlot[m_iNowSlot].pArea != nullptr ? m_areaSlot[m_iNowSlot].mtxOffset : startMatrix(m_iStage);
  const _sm_stage_data_tbl* after = m_pNowArea;
  for (int i = 1; i <= 3; ++i) {
    const _sm_stage_data_tbl* found = nullptr;
    int branch = 0;
    for (int a = 0; m_pStageDataTbl != nullptr && m_pStageDataTbl[a] != nullptr && found == nullptr; ++a) {
      for (int j = 0; j < 4; ++j) {
        if (m_pStageDataTbl[a]->branch[j].next == after) {
          found = m_pStageDataTbl[a];
          branch = j;
          break;
        }
      }
    }
    const int s = slotAt(-i);
    AreaSlot& slot = m_areaSlot[s];
    if (found == nullptr) {
      slot.pArea = nullptr;
      return;
    }
    if (found != slot.pArea) {
      setAreaTbl(s, found);
      slot.uAreaID = ++m_uAreaIDCounter;
    } else if (i == 3) {
      slot.uAreaID = ++m_uAreaIDCounter;
    }
    // Forward placing is next = area * link, so the area behind is next * inverse(link). Without
    // rotation, a next area at z 300 and a link of z 100 put it at z 200.
    m = m * inverse(linkOf(found, branch));
    place(slot, m);
    slot.pArea = found;
    after = found;
  }
}

void VRBStageManager::handVehicle() {
  if (g_pVehicle == nullptr) return;
  g_pVehicle->setSplineFile(splineOf(m_pNowArea, m_iNowCourse));
  g_pVehicle->m_mtxArea = getNowOffsetMatrix();
}

// Moves the ring on by one area. The first two calls run while m_pNowArea still names the area
// being left, and the branch is read only after them.
void VRBStageManager::nextArea() {
  calcCourseChangeByNextArea();
  event_manager_next();
  const _sm_stage_data_tbl* next = nextOf(m_pNowArea, m_iNowCourse);
  if (next == nullptr) {
    // The course ends here: the area stays current rather than leaving the
    // vehicle without a spline.
    g_dbgConsole.errPrintf("area %s has no next area on branch %d: it stays current\n",
                           m_pNowArea != nullptr && m_pNowArea->partName != nullptr ? m_pNowArea->partName : "",
                           m_iNowCourse);
    handVehicle();
    return;
  }
  m_pNowArea = next;
  m_iNowCourse = m_iNextCourse;
  m_iNextCourse = 0;
  // The new current slot was already placed as the one ahead, so setAreaData continues from its
  // offset; handVehicle comes last because it reads that offset.
  m_iNowSlot = slotAt(1);
  setAreaData();
  handVehicle();
}

// Moves the filled slots back to the stage's start matrix without rebuilding them, chaining branch
// 0 links forwards and their inverses backwards. Each moved slot gets a new area ID.
void VRBStageManager::resetAreaData() {
  _sMatrix34 m = startMatrix(m_iStage);
  for (int i = 0; i < 4; ++i) {
    AreaSlot& slot = m_areaSlot[slotAt(i)];
    if (slot.pArea == nullptr) continue;
    slot.uAreaID = ++m_uAreaIDCounter;
    place(slot, m);
    m = m * linkOf(slot.pArea, 0);
  }
  m = startMatrix(m_iStage);
  for (int i = 1; i <= 3; ++i) {
    AreaSlot& slot = m_areaSlot[slotAt(-i)];
    if (slot.pArea == nullptr) continue;
    m = m * inverse(linkOf(slot.pArea, 0));
    slot.uAreaID = ++m_uAreaIDCounter;
    place(slot, m);
  }
  if (g_pVehicle != nullptr) {
    // Stored before reset() so that the vehicle already has the new base when it resets.
    g_pVehicle->m_mtxArea = getNowOffsetMatrix();
    g_pVehicle->reset();
  }
  m_lod.LODSet(ringView());
}

// Applies a pending branch request. With the threshold at 90, a request for branch 1 in stage 1's
// area01c_01 at 80 turns to area02a at once; at 95 it is set on the next area, area01c_02,
// instead.
void VRBStageManager::check_course_change() {
  const s32 request = m_iCourseReq;
  if (request < 0 || m_pNowArea == nullptr) return;
  const bool early = m_iStage == 1 && sh("03a", m_pNowArea->partName) >= 0;
  const f32 threshold = early ? 50.0f : 90.0f;
  const _sm_stage_data_tbl* next = nextOf(m_pNowArea, m_iNowCourse);
  if (m_fNowPer < threshold && nextOf(m_pNowArea, request) != nullptr) {
    m_iNowCourse = request;
    // The chosen next course may not exist on the new next area, in which case it falls back to
    // branch 0.
    if (nextOf(nextOf(m_pNowArea, request), m_iNextCourse) == nullptr) m_iNextCourse = 0;
  } else if (next != nullptr && nextOf(next, request) != nullptr) {
    m_iNextCourse = request;
  } else {
    // The request stays pending, so a later call can still apply it.
    return;
  }
  setAreaData();
  m_iCourseReq = -1;
}
