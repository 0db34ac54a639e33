// The stage manager's two stand-ins for scenery it does not draw.
//
// Level of detail: of the ring of area slots only the displayed ones are
// drawn. A quad ahead and a quad behind, each one textured rectangle, show a
// picture of the first area that is not drawn in that direction: LODSet
// places them from the display flags and the areas' level-of-detail tables
// (StageArea.h), LODDraw queues them in layer 8 after the slots. The
// pictures come from the stage's level-of-detail database ("dds_stage01.efo",
// "dds_stage02.efo", "dds_stage05.efo" for stage indices 1, 2 and 5; no other
// stage has one, and its quads are placed but never drawn).
//
// Fake background: on stage index 1 a second copy of the first area's model
// that the enemy script shows anchored to a slot of the ring with an offset
// and a turn (FakeBGDispBegin, FakeBGDispEnd), so that a scene keeps scenery
// the ring has already released. It survives one area change after it was
// shown and ends at the second.
//
// VRBStageLOD holds that state for the stage manager, which owns one and
// hands it a view of its ring (VRBStageRingView) for each call that reads
// the slots. Databases and textures come from the bank manager and belong to
// its banks; the fake background's tree is this object's. Main thread only.
#pragma once

#include <set>
#include <string>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Tree.h"
#include "game/stage/StageArea.h"

namespace ov::_sSerial {
class _sSceneDatabase;
class _sTexture;
}  // namespace ov::_sSerial

// What the level of detail and the fake background read of the ring of
// area slots: per ring slot 0-7 its area (null: empty) and its offset
// matrix, the current slot and the display flags by offset from it (0-3
// ahead, 4-7 for -4 to -1). The slot at offset n is (current + n) mod 8,
// taken as a true modulo for any n.
struct VRBStageRingView {
  static constexpr int kSlots = 8;
  const _sm_stage_data_tbl* area[kSlots] = {};
  const ov::_sSerial::_sMatrix34* offset[kSlots] = {};
  int nowSlot = 0;
  const bool* disp = nullptr;  // kSlots flags

  int slotAt(int n) const { return ((nowSlot + n) % kSlots + kSlots) % kSlots; }
  bool dispAt(int n) const { return disp != nullptr && disp[(n % kSlots + kSlots) % kSlots]; }
};

class VRBStageLOD {
 public:
  // One corner of a quad: position in the world and texture coordinates.
  struct Vertex {
    f32 x, y, z, u, v;
  };
  struct Quad {
    ov::_sSerial::_sTexture* texture = nullptr;  // null: nothing to draw
    Vertex vertex[4] = {};
  };

  static constexpr int kLayer = 8;            // the render layer of the quads
  static constexpr u32 kVertexFormat = 0x21;  // a position and one pair of texture coordinates

  // Level of detail on with no database and both quads cleared; the fake
  // background cleared and unavailable.
  VRBStageLOD();
  VRBStageLOD(const VRBStageLOD&) = delete;
  VRBStageLOD& operator=(const VRBStageLOD&) = delete;

  // Level of detail and its display on, both quads without texture and with
  // their texture coordinates: vertex 0 (0, 0), 1 (0, 1), 2 (1, 0), 3 (1, 1).
  void LODInit();
  // While level of detail is on: the stage's level-of-detail database from
  // the bank manager (getSceneDatabase(name, 0)), null for a stage without
  // one. Without a bank manager the console says so and there is none.
  void LODInitSet(int stage);
  // While level of detail is on, both quads anew from the ring:
  // - ahead: the first offset 0..3 whose slot is not displayed; when that
  //   slot holds an area whose table has a picture for the quad ahead, its
  //   corners placed by that slot's offset matrix;
  // - behind: the first offset -1..-4 not displayed; its area's picture for
  //   the quad behind placed by the offset matrix of the slot one nearer the
  //   current one.
  // Only the first hidden slot of each direction counts. The texture is the
  // database's of the picture's name; null without a picture or a database.
  // A name the database lacks leaves the quad without texture and is
  // reported on the console once per name and database.
  void LODSet(const VRBStageRingView& ring);
  // While level of detail and its display are on: the quad behind, then the
  // quad ahead, each only with a texture, queued in layer 8 as one textured
  // strip in white with alpha blending.
  void LODDraw() const;

  // Stage index 1 only: the fake background's tree from the first skeleton
  // of the stage model whose name holds the part name of the first area of
  // stage index 1's list, in the main object's first scene manager, culled
  // and casting and receiving shadows; then it is available. A missing bank
  // manager, database or skeleton is reported and leaves it unavailable.
  void FakeBGDispSet(int stage);
  // While available: anchored at the slot at offset n (a true modulo for
  // any n) and shown when that slot holds an area. `pos`, when not null,
  // gives four floats: the offset position x, y, z and the turn in degrees;
  // null keeps the previous ones.
  void FakeBGDispBegin(int n, const f32* pos, const VRBStageRingView& ring);
  // While available: hidden.
  void FakeBGDispEnd();
  // While available and shown: ended when the anchor slot is neither at the
  // anchor offset nor one behind it any more; otherwise, when the anchor
  // slot holds an area, the tree is placed at S.R.T (S the slot's offset
  // matrix, R the turn about the vertical axis, T the offset position),
  // updated and queued.
  void FakeBGDisp(const VRBStageRingView& ring);
  // Not shown, not available, anchor offset 0, turn 0, no anchor slot.
  void FakeBGDispInit();

  // The placement FakeBGDisp gives the tree: S.R.T.
  static ov::_sSerial::_sMatrix34 fakePlacement(const ov::_sSerial::_sMatrix34& slot, const f32 position[3],
                                                f32 degrees);
  // The stage's level-of-detail database name; null for a stage without one.
  static const char* lodDatabaseName(int stage);

  // Level of detail.
  bool m_bLOD = true;
  bool m_bLODDisp = true;
  ov::_sSerial::_sSceneDatabase* m_pLODDatabase = nullptr;
  Quad m_back;
  Quad m_front;

  // Fake background.
  bool m_bFakeBGDisp = false;       // shown
  bool m_bFakeBGAvailable = false;  // the tree is built
  s32 m_iFakeBGOffset = 0;          // the anchor's offset from the current slot when shown
  f32 m_fFakeBGPos[3] = {};
  f32 m_fFakeBGAngle = 0.0f;  // degrees
  int m_iFakeBGSlot = -1;     // the anchor's ring slot, -1 none
  ov::_sTree m_fakeBG;

 private:
  // The texture of a picture, reporting a name the database lacks.
  ov::_sSerial::_sTexture* lodTexture(const _sm_lod_image& image);
  static void place(Quad& quad, const _sm_lod_image& image, const ov::_sSerial::_sMatrix34& m);

  std::set<std::string> m_reported;  // names reported missing from the current database
};
