// VRBCollisionLandModule: the ground of one course area. It takes a ground
// division (VRBPal::CollisionDivObject) from the bank manager by name,
// converts the materials of its cells once, hangs one link into the
// collision manager's land cell and answers the four queries by visiting
// only the division cells under the query, in the space of the area's
// placement matrix.
//
//   VRBCollisionLandModule land("stage1/collision/.../coldiv_area01.pvo");
//   land.setMatrixPtr(&areaMatrix, 0);   // queries now reach its ground
//
// A division is taken only when it can be used safely: of the division
// class, with positive finite cell sizes, a finite origin and at least one
// cell each way. The cells used are the first min(count X x count Z, table
// size) entries; a table of another size is reported at load, a cell whose
// block does not fit its words answers nothing. Cell indices along both axes
// are computed with the X cell size (the game's divisions have square cells;
// one with another Z size is reported once at load).
//
// Errors: a division that cannot be had or used prints "cannot get
// coldivobj(%s)" and the module stays unlinked, answering nothing. A search
// cell outside the data table prints "illegal idx[%d] size:%d" and is
// skipped. The module keeps a reference to its division while it lives.
//
// Main thread only: the low-level records are single statics.
#pragma once

#include <string>
#include <vector>

#include "game/collision/CollisionModule.h"
#include "game/collision/VRBPal.h"

class VRBCollisionLandModule : public VRBCollisionModule {
 public:
  // Where the module's incremental search stands.
  struct SSearchNext {
    bool m_bStart;        // a search is running
    void* m_pDivObj;      // the division being searched
    s32 m_iX, m_iZ;       // the cell being searched
    Vec3 m_vecCenter;     // the first step's centre, in the division's space
    VRBSIndexRange m_Range;
    s32 m_iRangeNum;
  };

  // Looks the division up in the bank manager (g_pBankManager) and, when it
  // can be used, converts its cells and links the module into the collision
  // manager's land cell. The name is copied.
  explicit VRBCollisionLandModule(const char* fileName);
  // The same steps with an object looked up elsewhere (the tests and the
  // fuzz target make divisions without a bank); null: none.
  VRBCollisionLandModule(palvoren::Object* object, const char* fileName);
  // Unlinks, tells the bullet marks that its matrix goes, releases the
  // division.
  ~VRBCollisionLandModule() override;

  // The lookup and class test of the constructor only (no conversion, no
  // link); non-zero when a division was found.
  int loadFromFile(const char* fileName);

  void setMatrixPtr(const Mat34* matrix, int) override { m_pMatrix = matrix; }
  const Mat34* getMatrixPtr(int) const override { return m_pMatrix; }

  // The nearest hit in the division cells under the segment's box (equal
  // lengths: the first found, cells in X-major order, then block order).
  // No hit leaves g_vrbColliResult as it was.
  int getCollisionL(const VRBCollisionCheckModule* check, const Vec3& end, const Vec3& start, void* data) override;
  // The hit under the point in its one cell.
  int getCollisionV(const VRBCollisionCheckModule* check, const Vec3& point, void* data) override;
  // The next hit of the module's own search over the cells under the first
  // step's square; 0 once they are exhausted, after which the next step
  // starts a new search.
  int getCollisionSSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, void* data,
                              bool next) override;
  int getCollisionCCHSearchNext(const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, void* data,
                                bool next) override;
  void getCollisionSearchInit() { m_SearchNext = SSearchNext{}; }
  void reportHit(const VRBCollisionCheckModule*, const Vec3&, void*) override {}

  // The division in use (null when none could be used) and its cells: the
  // grid's count, the cells the queries visit, and those holding a block.
  const VRBPal::CollisionDivObject* getDivision() const { return m_pDivObj; }
  bool isLinked() const { return m_pLink != nullptr && m_pLink->isLinked(); }


  VRBPal::CollisionDivObject* m_pDivObj = nullptr;
  s32 m_iGridNum = 0;     // count X x count Z
  s32 m_iUseGridNum = 0;  // cells whose entry is not null
  VRBCollisionLink* m_pLink = nullptr;
  const Mat34* m_pMatrix = nullptr;
  SSearchNext m_SearchNext{};

 private:
  enum class Search { kSphere, kCircle };
  void take(palvoren::Object* object);
  // The object under the name when it is a usable division, else null with
  // the message.
  VRBPal::CollisionDivObject* lookUp(const char* fileName);
  VRBPal::CollisionDivObject* usable(palvoren::Object* object, const char* fileName);
  // The block of a cell, or null (outside the cells used, empty, unusable).
  const s32* block(s64 cell) const;
  int search(Search kind, const VRBCollisionCheckModule* check, const Vec3& centre, f32 radius, bool next);
  int found(int hit, const Vec3& from);

  std::string m_FileName;
  s32 m_iCellNum = 0;          // cells the queries may index: min(count, table)
  std::vector<u8> m_Usable;  // per cell: its block passed the check
};

// Diagnostics: the two-dimensional cross product of the edges (a, b)->(c, d)
// and (c, d)->(e, f), and a console dump of one polygon's segment test.
f32 vec_prof(f32 a, f32 b, f32 c, f32 d, f32 e, f32 f);
void chk_test(const tagNL_COLLI_PLANE* plane, const ov::_sSerial::_sVector3d& now,
              const ov::_sSerial::_sVector3d& old);
