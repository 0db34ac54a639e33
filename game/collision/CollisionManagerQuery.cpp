// The collision manager's queries: segment and vertical queries with their
// sorted hit list, and the incremental searches.
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionLocal.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/shell/debug/Console.h"

using Vec3 = ov::_sSerial::_sVector3d;

// Keeps the nearest kHitBufferSize hits, each once: a hit beyond a full
// buffer takes the farthest one's record when it is nearer (equal lengths
// keep the earlier), and the query says so once.
void VRBCollisionManager::store(const Vec3& from, Query kind, void* data) {
  // Vertical tests leave a plain drop without a matrix and a squared length
  // with one: vertical hits sort by the squared drop from the point.
  const f32 key = kind == Query::kVertical ? vrbColli::length2(vrbColli::sub(s_nlColliResult.pos, from))
                                           : s_nlColliResult.length2;
  VRBCollisionHitRecord* record;
  int at;  // where the new hit starts in the sorted list before it sinks
  // Hits fill m_pHitBuffer in the order found, while m_pSorted holds pointers to them, so sorting
  // moves pointers and not whole records.
  if (m_iHitNum < kHitBufferSize) {
    record = &m_pHitBuffer[m_iHitNum];
    at = m_iHitNum++;
  } else {
    if (!m_bOverflow) {
      m_bOverflow = true;
      g_dbgConsole.errPrintf("vrbCollision::over RESBUFFER\n");
    }
    // Written as a negated less-than so that an equal key, and also a NaN key, is turned away once
    // the buffer is full.
    if (!(key < m_pSorted[kHitBufferSize - 1]->m_fLength2)) return;
    // The farthest record is reused in place. Its pointer sits in the last slot, which the shift
    // below overwrites, so no record ends up listed twice.
    record = m_pSorted[kHitBufferSize - 1];
    at = kHitBufferSize - 1;
  }
  record->m_fLength2 = key;
  // Both results are copied because the next module that hits writes over the shared statics.
  record->m_Result = s_nlColliResult;
  record->m_ExResult = g_vrbColliResult;
  record->m_pData = data;
  // The strict comparison keeps equal keys in the order found: adding 4 to 1, 4, 9 moves only the
  // 9 and gives 1, 4, 4, 9 with the new hit third.
  while (at > 0 && m_pSorted[at - 1]->m_fLength2 > key) {
    m_pSorted[at] = m_pSorted[at - 1];
    --at;
  }
  m_pSorted[at] = record;
}

// Works in two passes: it first tests the modules and lets store sort what they hit, then replays
// the sorted hits to their modules. Reporting has to wait, since a nearer hit may turn up in a
// later cell or in the land list.
int VRBCollisionManager::query(Query kind, const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start) {
  // This must come before the resets below: a nested query would otherwise rewrite the records and
  // sorted pointers that the outer loop is still reading.
  if (m_bReporting) {
    g_dbgConsole.errPrintf("collision query refused: started while another query reports its hits\n");
    return 0;
  }
  m_iHitNum = 0;
  m_bOverflow = false;
  const VRBCollisionModule* skip = check != nullptr ? check->m_pModule : nullptr;
  // A module leaves its hit in the shared statics, so store has to run straight after the test
  // that found it.
  auto test = [&](VRBCollisionLink* node) {
    VRBCollisionModule* module = node->m_pModule;
    if (module == nullptr) return;
    const int hit = kind == Query::kSegment ? module->getCollisionL(check, end, start, node->m_pData)
                                            : module->getCollisionV(check, start, node->m_pData);
    if (hit != 0) store(start, kind, node->m_pData);
  };
  if (check == nullptr || check->m_bGrid) {
    VRBSIndexRange range;
    const int cells = kind == Query::kSegment ? getIndexRangeL(end, start, &range) : getIndexRangeV(start, &range);
    for (int x = range.m_iMinX; cells > 0 && x <= range.m_iMaxX; ++x) {
      for (int z = range.m_iMinZ; z <= range.m_iMaxZ; ++z) {
        for (VRBCollisionLink* node = m_pHead[getGridIDFromXZ(x, z)].m_pNext; node != nullptr; node = node->m_pNext) {
          // Only the grid walk leaves out the asker's own module; the land list below is tested in
          // full. A null skip leaves nothing out, whatever the node holds.
          if (node->m_pModule != skip || skip == nullptr) test(node);
        }
      }
    }
  }
  if (check == nullptr || check->m_bLand) {
    for (VRBCollisionLink* node = getLandLink(); node != nullptr; node = node->m_pNext) test(node);
  }
  if (m_iHitNum == 0) return 0;
  // For a vertical query, reportHit receives the query point itself in this argument, not a
  // direction.
  const Vec3 direction = kind == Query::kSegment ? vrbColli::sub(end, start) : start;
  const bool firstOnly = check != nullptr && check->m_bFirstOnly;
  const int hits = m_iHitNum;
  int answer = 0;
  m_bReporting = true;
  for (int i = 0; i < hits; ++i) {
    const VRBCollisionHitRecord& record = *m_pSorted[i];
    // Testing left the statics at the last hit found, so they are set back to the hit being
    // reported before its module is told. They keep the last reported hit after the query returns.
    s_nlColliResult = record.m_Result;
    g_vrbColliResult = record.m_ExResult;
    if (record.m_ExResult.m_pModule != nullptr) record.m_ExResult.m_pModule->reportHit(check, direction, record.m_pData);
    const int type = record.m_Result.hitFlag;
    // With a passable hit at squared length 4 and solid ones at 9 and 25, the first two are
    // reported, the answer is the type of the second, and the third is dropped.
    if (firstOnly || (type & vrbColli::SPEC_THROUGH) == 0) {
      answer = type;
      break;
    }
  }
  // The loop leaves by break and not by return so that this line is reached; a flag left set would
  // have every later query refused.
  m_bReporting = false;
  return answer;
}

int VRBCollisionManager::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start) {
  return query(Query::kSegment, check, end, start);
}

int VRBCollisionManager::getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point) {
  return query(Query::kVertical, check, point, point);
}

// The land modules keep their own search state: an abandoned one would be
// taken up by the next search with its old centre, so they are reset too.
void VRBCollisionManager::getCollisionSearchInit() {
  m_SearchNext = SSearchNext{};
  for (VRBCollisionLink* node = getLandLink(); node != nullptr; node = node->m_pNext) {
    // Land list modules of another type yield null from the cast and are passed over.
    if (auto* land = dynamic_cast<VRBCollisionLandModule*>(node->m_pModule)) land->getCollisionSearchInit();
  }
}

// The next flag is true only for the node that gave the previous hit, which is asked to carry on;
// a node newly reached is asked with false. A kind other than 0 is treated as the circle.
int VRBCollisionManager::ask(VRBCollisionLink* node, const VRBCollisionCheckModule* check, const Vec3& centre,
                             f32 radius, int kind, bool next) {
  VRBCollisionModule* module = node->m_pModule;
  if (module == nullptr) return 0;
  return kind == 0 ? module->getCollisionSSearchNext(check, centre, radius, node->m_pData, next)
                   : module->getCollisionCCHSearchNext(check, centre, radius, node->m_pData, next);
}

int VRBCollisionManager::getCollisionSearchNextCommon_loop_dolink(const VRBCollisionCheckModule* check,
                                                                  const Vec3& centre, f32 radius, int kind,
                                                                  bool next) {
  SSearchNext& s = m_SearchNext;
  // Only the first node can be asked to carry on, so the flag drops as soon as the walk moves
  // along. On a hit m_pLink stays on that node, which may have more to give on the next step.
  for (; s.m_pLink != nullptr; s.m_pLink = s.m_pLink->m_pNext, next = false) {
    const int hit = ask(s.m_pLink, check, centre, radius, kind, next);
    if (hit == 0) continue;
    if (VRBCollisionModule* module = g_vrbColliResult.m_pModule) module->reportHit(check, centre, s.m_pLink->m_pData);
    return hit;
  }
  return 0;
}

int VRBCollisionManager::getCollisionSearchNextCommon_loop(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                           f32 radius, int kind) {
  SSearchNext& s = m_SearchNext;
  // The rest of the current cell's list comes first; only when it runs out does the loop below
  // move to another cell.
  if (s.m_pLink != nullptr) {
    if (const int hit = getCollisionSearchNextCommon_loop_dolink(check, centre, radius, kind, true)) return hit;
  }
  for (;;) {
    // Z runs fastest. A range of X 2..3 and Z 5..6 starts at (2, 4) and visits (2, 5), (2, 6), (3,
    // 5), (3, 6).
    if (++s.m_iZ > s.m_Range.m_iMaxZ) {
      s.m_iZ = s.m_Range.m_iMinZ;
      if (++s.m_iX > s.m_Range.m_iMaxX) {
        s.m_bGridEnd = true;
        // The land phase reads a non-null link as its own place to resume, so the grid must leave
        // it null.
        s.m_pLink = nullptr;
        return 0;
      }
    }
    s.m_pLink = m_pHead[getGridIDFromXZ(s.m_iX, s.m_iZ)].m_pNext;
    if (const int hit = getCollisionSearchNextCommon_loop_dolink(check, centre, radius, kind, false)) return hit;
  }
}

int VRBCollisionManager::getCollisionSearchNextCommon(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                      f32 radius, int kind) {
  SSearchNext& s = m_SearchNext;
  if ((check == nullptr || check->m_bGrid) && !s.m_bGridEnd) {
    if (!s.m_bRange) {
      s.m_bRange = true;
      s.m_iRangeNum = getIndexRangeS(centre, radius, &s.m_Range);
      s.m_iX = s.m_Range.m_iMinX;
      // One before the first cell, because the loop steps Z before it reads a cell.
      s.m_iZ = s.m_Range.m_iMinZ - 1;
      s.m_pLink = nullptr;
      if (s.m_iRangeNum <= 0) s.m_bGridEnd = true;
    }
    if (!s.m_bGridEnd) {
      if (const int hit = getCollisionSearchNextCommon_loop(check, centre, radius, kind)) return hit;
    }
  }
  if (check != nullptr && !check->m_bLand) return 0;
  // By now the grid walk is over, so m_pLink serves as the position in the land list: null means
  // start at its head.
  bool next = s.m_pLink != nullptr;
  for (VRBCollisionLink* node = next ? s.m_pLink : getLandLink(); node != nullptr; node = node->m_pNext, next = false) {
    if (const int hit = ask(node, check, centre, radius, kind, next)) {
      s.m_pLink = node;
      return hit;
    }
  }
  s.m_pLink = nullptr;
  return 0;
}

int VRBCollisionManager::getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                 f32 radius) {
  return getCollisionSearchNextCommon(check, centre, radius, 0);
}

int VRBCollisionManager::getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                   f32 radius) {
  return getCollisionSearchNextCommon(check, centre, radius, 1);
}
