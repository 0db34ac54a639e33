// The land module and the collision manager's division cell ranges.
#include "game/collision/CollisionLandModule.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionLocal.h"
#include "game/collision/CollisionManager.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

using vrbColli::Vec3;
using Mat34 = ov::_sSerial::_sMatrix34;
using Division = VRBPal::CollisionDivObject;

namespace {

// The cell along one axis of a coordinate inside the division's extent
// (or on its edge), clamped to the count. Worked in double: in single
// precision a point a hair below a cell border rounds onto it and is
// looked up in the next cell, whose polygons (cut at the border) miss it.
s32 cellOf(f32 v, f32 start, f32 size, s32 count) {
  const double t = (static_cast<double>(v) - start) / size;
  // Written negated so that NaN also lands in cell 0. With start 0, size 10 and 4 cells, 25 gives
  // cell 2, while 40, on the far edge, gives 4 and is clamped to cell 3.
  if (!(t > 0)) return 0;
  if (t >= static_cast<double>(count)) return count - 1;
  return std::min(static_cast<s32>(t), count - 1);
}

f32 extentX(const Division* d) { return d->m_fGridStartX + static_cast<f32>(d->m_iGridNumX) * d->m_fGridSizeX; }
f32 extentZ(const Division* d) { return d->m_fGridStartZ + static_cast<f32>(d->m_iGridNumZ) * d->m_fGridSizeZ; }

// Clips a box in the division's space to the grid and returns the number of cells under it. On 0
// the range is left unwritten, so callers must test the count before reading it. With start 0,
// size 10 and 4 x 4 cells, a box of x 5 to 25 and z -3 to 12 gives x 0 to 2 and z 0 to 1, 6 cells.
int boxRange(const Division* d, f32 minX, f32 minZ, f32 maxX, f32 maxZ, VRBSIndexRange* range) {
  if (d == nullptr || !std::isfinite(minX) || !std::isfinite(minZ) || !std::isfinite(maxX) || !std::isfinite(maxZ)) {
    return 0;
  }
  const f32 x0 = d->m_fGridStartX, z0 = d->m_fGridStartZ, x1 = extentX(d), z1 = extentZ(d);
  // Only a box wholly outside is refused; one that just touches an edge still gets the border
  // cells.
  if (x0 > maxX || minX > x1 || z0 > maxZ || minZ > z1) return 0;
  const f32 size = d->m_fGridSizeX;
  range->m_iMinX = cellOf(std::max(minX, x0), x0, size, d->m_iGridNumX);
  range->m_iMinZ = cellOf(std::max(minZ, z0), z0, size, d->m_iGridNumZ);
  range->m_iMaxX = cellOf(std::min(x1, maxX), x0, size, d->m_iGridNumX);
  range->m_iMaxZ = cellOf(std::min(z1, maxZ), z0, size, d->m_iGridNumZ);
  // Multiplied in 64 bits and capped, since the product of two s32 counts can pass the int range.
  const s64 cells = static_cast<s64>(range->m_iMaxX - range->m_iMinX + 1) * (range->m_iMaxZ - range->m_iMinZ + 1);
  return static_cast<int>(std::min<s64>(cells, INT_MAX));
}

}  // namespace

int VRBCollisionManager::getIndexRangeLColDivObj(const Division* division, const Vec3& end, const Vec3& start,
                                                 VRBSIndexRange* range) {
  // The segment may run either way, so its ends are sorted per axis. The box of a slanting segment
  // also takes in cells that the segment itself never crosses.
  return boxRange(division, std::min(end.x, start.x), std::min(end.z, start.z), std::max(end.x, start.x),
                  std::max(end.z, start.z), range);
}

int VRBCollisionManager::getIndexRangeSColDivObj(const Division* division, const Vec3& centre, f32 radius,
                                                 VRBSIndexRange* range) {
  return boxRange(division, centre.x - radius, centre.z - radius, centre.x + radius, centre.z + radius, range);
}

int VRBCollisionManager::getIndexRangeCCHColDivObj(const Division* division, const Vec3& centre, f32 radius,
                                                   VRBSIndexRange* range) {
  // Seen from above, the circle query covers the same square as a sphere of its radius.
  return getIndexRangeSColDivObj(division, centre, radius, range);
}

int VRBCollisionManager::getIndexRangeVColDivObj(const Division* division, const Vec3& point,
                                                 VRBSIndexRange* range) {
  if (division == nullptr) return 0;
  const f32 x0 = division->m_fGridStartX, z0 = division->m_fGridStartZ;
  // Negated so that NaN is outside.
  if (!(point.x >= x0 && point.x <= extentX(division) && point.z >= z0 && point.z <= extentZ(division))) return 0;
  // A point on the far edge passes the test above and is clamped into the last cell, so the edge
  // still belongs to the ground.
  const s32 x = cellOf(point.x, x0, division->m_fGridSizeX, division->m_iGridNumX);
  const s32 z = cellOf(point.z, z0, division->m_fGridSizeX, division->m_iGridNumZ);
  *range = VRBSIndexRange{x, z, x, z};
  return 1;
}

VRBCollisionLandModule::VRBCollisionLandModule(const char* fileName)
    : m_FileName(fileName != nullptr ? fileName : "") {
  take(lookUp(m_FileName.c_str()));
}

VRBCollisionLandModule::VRBCollisionLandModule(palvoren::Object* object, const char* fileName)
    : m_FileName(fileName != nullptr ? fileName : "") {
  take(usable(object, m_FileName.c_str()));
}

VRBCollisionLandModule::~VRBCollisionLandModule() {
  // The link goes first and the reference to the division last, so the blocks stay held for as
  // long as the module can still be reached through its link.
  delete m_pLink;
  if (m_pMatrix != nullptr) {
    if (VRBBulletMarkNotice notice = vrbGetBulletMarkNotice()) notice(m_pMatrix);
  }
  if (m_pDivObj != nullptr) m_pDivObj->unlink();
}

VRBPal::CollisionDivObject* VRBCollisionLandModule::usable(palvoren::Object* object, const char* fileName) {
  Division* d = object != nullptr ? Division::dynamicCast(object) : nullptr;
  // Cell sizes are divisors in cellOf(), so zero, negative, infinite and NaN sizes are all
  // refused.
  const auto positive = [](f32 v) { return std::isfinite(v) && v > 0; };
  // The cell count is kept in an s32, hence the limit on the product: 46340 x 46340 still fits,
  // 46341 x 46341 does not.
  if (d != nullptr &&
      (!positive(d->m_fGridSizeX) || !positive(d->m_fGridSizeZ) || !std::isfinite(d->m_fGridStartX) ||
       !std::isfinite(d->m_fGridStartZ) || d->m_iGridNumX <= 0 || d->m_iGridNumZ <= 0 ||
       static_cast<s64>(d->m_iGridNumX) * d->m_iGridNumZ > INT_MAX)) {
    d = nullptr;
  }
  // A missing object, one of another class and a division with bad numbers all end in this one
  // message.
  if (d == nullptr) g_dbgConsole.errPrintf("cannot get coldivobj(%s)\n", fileName);
  return d;
}

VRBPal::CollisionDivObject* VRBCollisionLandModule::lookUp(const char* fileName) {
  palvoren::Object* object = g_pBankManager != nullptr ? g_pBankManager->getPalvorenObject(fileName, 0) : nullptr;
  return usable(object, fileName);
}

int VRBCollisionLandModule::loadFromFile(const char* fileName) {
  // Only found: a division is queried after its cells were checked and
  // converted, which the constructor does.
  return lookUp(fileName != nullptr ? fileName : "") != nullptr ? 1 : 0;
}

// Sets the module up from a division, and leaves it empty and unlinked for null. The downcast
// checks nothing, so the object must have come through usable(), as it does from both
// constructors.
void VRBCollisionLandModule::take(palvoren::Object* object) {
  auto* division = static_cast<Division*>(object);
  if (division == nullptr) return;
  m_pDivObj = division;
  // Takes the reference that the destructor gives back.
  division->link();
  m_iGridNum = division->m_iGridNumX * division->m_iGridNumZ;
  const s32 table = division->m_DataTbl.getSize();
  // Queries index only cells that both the grid and the table have. A 4 x 4 grid with a table of
  // 12 leaves cells 12 to 15 unanswered.
  m_iCellNum = std::min(m_iGridNum, table);
  const char* name = m_FileName.c_str();
  if (table != m_iGridNum) {
    g_dbgConsole.errPrintf("coldivobj(%s): data table of %d cells for a grid of %d x %d\n", name, table,
                           division->m_iGridNumX, division->m_iGridNumZ);
  }
  if (division->m_fGridSizeZ != division->m_fGridSizeX) {
    g_dbgConsole.errPrintf("coldivobj(%s): cell size z %g differs from x %g; cells along z are counted by x\n", name,
                           static_cast<double>(division->m_fGridSizeZ), static_cast<double>(division->m_fGridSizeX));
  }
  m_Usable.assign(static_cast<size_t>(m_iCellNum), 0);
  for (s32 i = 0; i < m_iCellNum; ++i) {
    VRBPal::CollisionObject* cell = division->m_DataTbl[i];
    if (cell == nullptr) continue;
    // Counts each cell that has an object, even if its block then fails the check, so this can
    // exceed the number of cells that answer queries.
    ++m_iUseGridNum;
    const s32 words = cell->m_Data.getSize();
    // The check comes before the conversion because setColliMask() is given only the block's
    // address, not its length. A cell that fails keeps its 0 in m_Usable and block() returns null
    // for it.
    if (words <= 0 || !nlCheckColliData(&cell->m_Data[0], static_cast<size_t>(words))) continue;
    setColliMask(&cell->m_Data[0]);
    m_Usable[static_cast<size_t>(i)] = 1;
  }
  // Linked last, when the cell table and flags are complete, so that a query arriving through the
  // link finds them ready. The link's module and data are set before it is hung.
  m_pLink = new VRBCollisionLink(g_pCollisionManager);
  m_pLink->m_pModule = this;
  m_pLink->m_pData = division;
  m_pLink->setLink();
}

// Takes 64 bits so that callers can pass x + z * width without wrapping. A set flag also means
// that the cell's object exists and has at least one word, which makes the access below valid.
const s32* VRBCollisionLandModule::block(s64 cell) const {
  if (cell < 0 || cell >= m_iCellNum || m_Usable[static_cast<size_t>(cell)] == 0) return nullptr;
  return &m_pDivObj->m_DataTbl[static_cast<s32>(cell)]->m_Data[0];
}

int VRBCollisionLandModule::found(int hit, const Vec3& from) {
  // The hit is registered together with the matrix while the record is still in the division's
  // space; only then is the record taken to world space. Without a matrix the two spaces are the
  // same and the unit matrix stands in. `from` is the query's own world point, not the transformed
  // one.
  vrbSetColliExResult(this, m_pMatrix != nullptr ? m_pMatrix : &Mat34::unit, s_nlColliResult);
  if (m_pMatrix != nullptr) vrbColli::resultToWorld(s_nlColliResult, *m_pMatrix, from);
  return hit;
}

int VRBCollisionLandModule::getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start,
                                          void*) {
  if (m_pDivObj == nullptr) return 0;
  Vec3 e = end, s = start;
  if (m_pMatrix != nullptr) {
    // The query is moved into the division's space rather than the polygons into the world, so the
    // blocks stay as they are whatever the matrix.
    const Mat34& inverse = inverseOf(*m_pMatrix);
    e = vrbColli::mulPoint(inverse, end);
    s = vrbColli::mulPoint(inverse, start);
  }
  VRBSIndexRange r;
  if (VRBCollisionManager::getIndexRangeLColDivObj(m_pDivObj, e, s, &r) == 0) return 0;
  // Without a check module the mask is -1, all bits set, so no type is left out.
  const int mask = check != nullptr ? check->m_iType : -1;
  // Each cell's nearest hit, the nearest of them kept (strictly nearer
  // replaces, so equal lengths keep the first found).
  tagNL_COLLI_RESULT best{};
  best.length2 = vrbColli::kNoLength;
  int hit = 0;
  // A cell's index grows along both axes, so the rows past a short table
  // end a column, and a column whose first row is past it ends the walk: a
  // grid declared far larger than its table costs only the cells it holds.
  const s64 across = m_pDivObj->m_iGridNumX;
  for (s32 x = r.m_iMinX; x <= r.m_iMaxX; ++x) {
    // With 4 cells across, 6 usable cells and a range of x 0 to 3 and z 0 to 1, columns 0 and 1
    // visit both rows, and columns 2 and 3 only row 0, since cells 6 and 7 do not exist. This test
    // also keeps the numerator below from going negative.
    if (x + r.m_iMinZ * across >= m_iCellNum) break;
    const s32 lastZ = static_cast<s32>(std::min<s64>(r.m_iMaxZ, (m_iCellNum - 1 - x) / across));
    for (s32 z = r.m_iMinZ; z <= lastZ; ++z) {
      const s32* b = block(x + z * across);
      if (b == nullptr) continue;
      vrbColli::countCell();
      const int type = nlTypeCollisionL(&e, &s, b, mask);
      // Lengths are compared in the division's space, where every cell's result is measured alike.
      // The record is copied out because the next cell's test may write over it.
      if (type != 0 && s_nlColliResult.length2 < best.length2) {
        best = s_nlColliResult;
        hit = type;
      }
    }
  }
  if (hit == 0) return 0;
  // The shared record may hold a farther hit from a later cell, so the nearest is put back before
  // found() reads it. Doing this once after the walk registers only the winner.
  s_nlColliResult = best;
  return found(hit, start);
}

int VRBCollisionLandModule::getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void*) {
  if (m_pDivObj == nullptr) return 0;
  Vec3 p = point;
  if (m_pMatrix != nullptr) {
    const Mat34& inverse = inverseOf(*m_pMatrix);
    p = vrbColli::mulPoint(inverse, point);
  }
  VRBSIndexRange r;
  if (VRBCollisionManager::getIndexRangeVColDivObj(m_pDivObj, p, &r) == 0) return 0;
  // Cells are stored row by row along X: in a grid 4 wide, x 3 and z 2 is cell 11.
  const s32* b = block(r.m_iMinX + static_cast<s64>(r.m_iMinZ) * m_pDivObj->m_iGridNumX);
  if (b == nullptr) return 0;
  vrbColli::countCell();
  const int hit = nlTypeCollisionV(&p, b, check != nullptr ? check->m_iType : -1);
  return hit != 0 ? found(hit, point) : 0;
}

int VRBCollisionLandModule::getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                    f32 radius, void*, bool next) {
  return search(Search::kSphere, check, centre, radius, next);
}

int VRBCollisionLandModule::getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre,
                                                      f32 radius, void*, bool next) {
  return search(Search::kCircle, check, centre, radius, next);
}

// One step of a search that hands out a hit per call and keeps its place in m_SearchNext. The
// sphere and circle queries share that state, so a running search of one kind has to end or be
// reset by getCollisionSearchInit() before the other begins.
int VRBCollisionLandModule::search(Search kind, const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius,
                                   bool next) {
  if (m_pDivObj == nullptr) return 0;
  SSearchNext& s = m_SearchNext;
  // Only the first step fixes the centre and the cells. Later steps take just the radius and mask
  // from their arguments, so a caller should keep the radius unchanged during a search; a larger
  // one adds no cells.
  if (!s.m_bStart) {
    s.m_pDivObj = m_pDivObj;
    s.m_vecCenter = centre;
    if (m_pMatrix != nullptr) {
      const Mat34& inverse = inverseOf(*m_pMatrix);
      s.m_vecCenter = vrbColli::mulPoint(inverse, centre);
    }
    s.m_iRangeNum = kind == Search::kSphere
                        ? VRBCollisionManager::getIndexRangeSColDivObj(m_pDivObj, s.m_vecCenter, radius, &s.m_Range)
                        : VRBCollisionManager::getIndexRangeCCHColDivObj(m_pDivObj, s.m_vecCenter, radius, &s.m_Range);
    s.m_bStart = true;
    s.m_iX = s.m_Range.m_iMinX;
    // One row before the first, so that the loop's increment lands on the first cell. It also
    // marks that no cell has been opened yet, which the test for continuing relies on.
    s.m_iZ = s.m_Range.m_iMinZ - 1;
  }
  if (s.m_iRangeNum <= 0) {
    // Resetting on an empty range lets the next call start afresh instead of reusing this centre.
    getCollisionSearchInit();
    return 0;
  }
  const int mask = check != nullptr ? check->m_iType : -1;
  const auto ask = [&] {
    return kind == Search::kSphere ? nlTypeCollisionSSearchNext(&s.m_vecCenter, radius, mask)
                                   : nlTypeCollisionCCHSearchNext(&s.m_vecCenter, radius, mask);
  };
  // Continued only inside a cell this search started (the low-level search
  // is then over that cell's block).
  if (next && s.m_iZ >= s.m_Range.m_iMinZ) {
    // When the open cell has no more hits, control falls through to the loop, which opens the next
    // one. A step with `next` false on a running search goes there directly and skips what was
    // left in the cell.
    if (const int hit = ask()) return found(hit, centre);
  }
  const s32 table = m_pDivObj->m_DataTbl.getSize();
  for (;;) {
    // Rows run inside columns, the same X-major order as in getCollisionL(). Passing the last
    // column ends the search and clears its state.
    if (++s.m_iZ > s.m_Range.m_iMaxZ) {
      s.m_iZ = s.m_Range.m_iMinZ;
      if (++s.m_iX > s.m_Range.m_iMaxX) {
        getCollisionSearchInit();
        return 0;
      }
    }
    const s64 cell = s.m_iX + static_cast<s64>(s.m_iZ) * m_pDivObj->m_iGridNumX;
    if (cell < 0 || cell >= table) {
      g_dbgConsole.errPrintf("illegal idx[%lld] size:%d\n", static_cast<long long>(cell), table);
      // Every later row of this column lies past the table too, and so does
      // every later column when this was its first row.
      if (s.m_iZ == s.m_Range.m_iMinZ) {
        getCollisionSearchInit();
        return 0;
      }
      // Puts the row at its end so that the next increment moves on to the next column. With 4
      // cells across and a table of 6, x 2 and z 1 is cell 6: it is reported once and the rest of
      // column 2 is passed over.
      s.m_iZ = s.m_Range.m_iMaxZ;
      continue;
    }
    const s32* b = block(cell);
    if (b == nullptr) continue;
    vrbColli::countCell();
    // ask() names no block, so the low-level search has to be pointed at this one first. On a hit
    // the place stays on this cell, and a following step with `next` set asks for its further
    // hits.
    nlCollisionSearchInit(b);
    if (const int hit = ask()) return found(hit, centre);
  }
}

// Positive when the path (a, b), (c, d), (e, f) turns from the first axis towards the second,
// negative the other way and 0 on a straight line. The path (0, 0), (1, 0), (1, 1) gives 1; ending
// at (1, -1) gives -1.
f32 vec_prof(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f) { return (c - a) * (f - d) - (d - b) * (e - c); }

void chk_test(const tagNL_COLLI_PLANE* plane, const Vec3& now, const Vec3& old) {
  if (plane == nullptr) return;
  g_dbgConsole.printf("nrm (%f %f %f) d(%f) axis(%d)\n", static_cast<double>(plane->nrm.x),
                      static_cast<double>(plane->nrm.y), static_cast<double>(plane->nrm.z),
                      static_cast<double>(plane->d), plane->axis);
  for (const Vec3& v : plane->vtx) {
    g_dbgConsole.printf("vtx (%f %f %f)\n", static_cast<double>(v.x), static_cast<double>(v.y),
                        static_cast<double>(v.z));
  }
  g_dbgConsole.printf("--> now (%f %f %f)\n", static_cast<double>(now.x), static_cast<double>(now.y),
                      static_cast<double>(now.z));
  g_dbgConsole.printf("--> old (%f %f %f)\n", static_cast<double>(old.x), static_cast<double>(old.y),
                      static_cast<double>(old.z));
  // Where the segment crosses the plane: old + k (now - old).
  const f32 dOld = vrbColli::dot(plane->nrm, old) + plane->d;
  const f32 dNow = vrbColli::dot(plane->nrm, now) + plane->d;
  // Signed distances 3 at old and -1 at now give k = 3 / 4, three quarters of the way along. Equal
  // distances would divide by zero, so k is 0 and the old point itself is tested.
  const f32 k = dOld != dNow ? dOld / (dOld - dNow) : 0;
  g_dbgConsole.printf("????nowK(%f)\n", static_cast<double>(k));
  // Written negated so that a NaN k also ends the test here.
  if (!(k >= 0 && k <= 1)) return;
  const Vec3 p = vrbColli::add(old, vrbColli::scale(vrbColli::sub(now, old), k));
  // The edges in the plane of the two axes other than the normal's largest.
  const int axis = plane->axis >= 0 && plane->axis <= 2 ? plane->axis : 1;
  const auto u = [axis](const Vec3& v) { return axis == 0 ? v.y : v.x; };
  const auto w = [axis](const Vec3& v) { return axis == 2 ? v.y : v.z; };
  int sign = 0;
  for (int i = 0; i < 3; ++i) {
    const Vec3& a = plane->vtx[i];
    const Vec3& b = plane->vtx[(i + 1) % 3];
    // The sign tells on which side of edge a to b the crossing point lies.
    const f32 cross = vec_prof(u(a), w(a), u(b), w(b), u(p), w(p));
    g_dbgConsole.printf("x%d\n", i);
    const int side = cross > 0 ? 1 : (cross < 0 ? -1 : 0);
    // The point is inside when it lies on the same side of all three edges, whichever way the
    // vertices wind. A cross product of 0, on the line of an edge, agrees with either side, so
    // points on the border count as hits.
    if (side != 0 && sign != 0 && side != sign) return;
    if (side != 0) sign = side;
  }
  g_dbgConsole.printf("===HIT===\n");
}
