// _fnkLeaf: one generated instance of a leaf control: a model (kind 0), a
// text block (4), a camera switch (5), a plain carrier whose UV rectangle is
// reset each frame (7) or a textured quad (8); kinds 6 and 9 make nothing of
// their own. The branch creates leaves with the leaf's control selected in
// the data instance, calls ServerExec, ServerDraw and ServerPostExec once
// per frame (the control selected again) and deletes ended leaves.
//
// The leaf builds one module per momentum record of its current list. An id
// no kind registered, or a kind that builds nothing, empties the chain and
// fails the leaf: it then does nothing in any pass and never ends, so the
// branch keeps counting it until the branch itself ends.
//
// Resource references are checked: an index beyond its list, a slot whose
// object is of another kind (a model must be HMDL, a texture HTEX, a text
// HTFT, a camera HCAM) or a camera id of 48 or more makes nothing.
//
// Ownership: the leaf owns its modules, its object (kind 0), its sprite
// (kind 4) and its three matrices; resources belong to the data instance.
// Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

class _fnkMomBase;

// The range draw of (a, b): a whole number from a to b for a <= b, from two
// draws of the program's generator (none when the span is empty).
float _fnkRangeDraw(float a, float b);

class _fnkLeaf : public _fnkBase {
 public:
  // Leaf flag bits.
  static constexpr u16 LEAF_XY_CLIPPED = 0x1;
  static constexpr u16 LEAF_DISTANCE_CLIPPED = 0x2;
  static constexpr u16 LEAF_FIRST_FRAME = 0x4;
  static constexpr u16 LEAF_CHILDREN_STARTED = 0x8;

  // Leaf control flag bits the leaf reads.
  static constexpr u32 CONTROL_MODULES_DRAW = 0x2;      // no draw of its own
  static constexpr u32 CONTROL_XY_SKIP_EXEC = 0x4;
  static constexpr u32 CONTROL_XY_SKIP_DRAW = 0x8;
  static constexpr u32 CONTROL_DISTANCE_SKIP_EXEC = 0x10;
  static constexpr u32 CONTROL_DISTANCE_SKIP_DRAW = 0x20;
  static constexpr u32 CONTROL_BLEND = 0x100;
  static constexpr u32 CONTROL_DRAWN_ELSEWHERE = 0x200;

  // The data instance's current leaf control is the leaf's control.
  _fnkLeaf(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafSetup* setup);
  ~_fnkLeaf() override;

  // The frame passes; the coordinate matrix is where the branch places the
  // leaf this frame (the draw pass does not use it).
  void ServerExec(ZvMatrix* coordinate);
  void ServerDraw(ZvMatrix* coordinate);
  void ServerPostExec();

  // Back to the first frame at time t (for a seek): states, clock, modules
  // and life again; the object, detach matrix and chain stay.
  void initializeState(float t);
  // 1 when switched to that list of the control (the clock kept); 0 when
  // the leaf failed, the list does not exist or a matrix could not be had.
  s32 _setCurrentMomlistId(u32 id);
  void _setMomentumControlId(s32 controlId, s32 a, s32 b);
  float _getTimeRate() const;
  float _getTimeRateForMomCall() const;
  // Allocated as unit when first asked for; null when that fails.
  ZvMatrix* _getMlsMatrixPtr();
  ZvMatrix* _getCoordMatrixPtr();
  void _makeMomentumList(u32 generation, u32 index);

  ZvMatrix _matrix{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  _fnkLeafStatus _status;
  _fndLeafControl* _pControl;
  _fnkLeaf* _pPrev = nullptr;
  _fnkLeaf* _pNext = nullptr;
  _fnkLeaf* _pParent = nullptr;
  _fnkLeaf* _pChild = nullptr;
  float _time = 0.0f;
  float _childAccumulator = 0.0f;
  u32 _depth;
  _fnkTrunkStatus* _pTrunkStatus;
  _fnkBranchStatus* _pBranchStatus;
  FnkDataInst* _pDataInst;
  float _life = -1.0f;
  _fnkMomBase* _pMomentum = nullptr;
  std::unique_ptr<ZvMatrix> _pMlsMatrix;
  std::unique_ptr<ZvMatrix> _pCoordMatrix;
  std::unique_ptr<ZvMatrix> _pDetachMatrix;
  s16 _momlistId = -1;
  u16 _leafFlags = LEAF_FIRST_FRAME;

 private:
  float drawLife() const;
  float momentumStep(const _fndMomentum* record) const;
  void _eraseMomentumList();
  void _setupObjectiveResource(s8 modelIndex, s8 textureIndex);
  void _releaseObjectiveResource();
  void _setupSpriteResource(s8 index);
  void _releaseSpriteResource();
  void _setupCamera();
  void _serverObjectiveDraw();
  void _serverSpriteDraw();
  // The object of entry `index` of resource list `list` (0 to 3) when it
  // holds that kind, else null.
  void* resourceOf(u32 list, s32 index, u32 kind) const;
  bool clippedXY() const;
  bool clippedByDistance() const;
};
