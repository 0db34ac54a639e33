// _fnkBranch: one branch of a playing trunk. It places its effect (the
// placement matrix of its status block), generates leaves by time, chance
// and camera distance into one list per leaf control (or, in a hierarchy,
// control k + 1 into the children of control k's leaves), walks its leaves
// in the three frame passes, draws the quad leaves of a frame as one batch,
// deletes finished leaves and ends when its life is over, keeping the last
// matrix of its top leaf for the branches chained to it.
//
// The trunk constructs a branch and calls every pass with the data
// instance's current branch set to this branch's record; the branch selects
// each leaf control again before touching leaves of it.
//
// Indexes read from the layout are checked where they are used: a followed
// branch beyond the trunk's table, an attach target beyond the controls or
// an ancestor level not above the leaf do nothing. A hierarchy branch with
// more than kMaxHierarchyControls leaf controls fails at construction (the
// passes recurse once per level), and a generation asking for more than
// kMaxLeavesPerGeneration leaves of one control makes that many (said once
// per branch on the engine console).
//
// Ownership: the branch owns its leaves (and through them their children and
// modules), its per-control arrays and its quad list; the record, the data
// instance and the trunk status are the trunk's. Main thread only.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

class FnkDataInst;
class _fnkLeaf;
class _fnkSprite;
class QvObject3D;

// A sprite's matrix: three rows of four floats.
struct QvSpriteMatrixBase {
  float m[3][4];
};

class _fnkBranch : public _fnkBase {
 public:
  // Local flag bits.
  static constexpr u32 LOCAL_XY_CLIPPED = 0x1;
  static constexpr u32 LOCAL_Z_CLIPPED = 0x2;
  static constexpr u32 LOCAL_HANDOVER = 0x4;
  static constexpr u32 LOCAL_CREATE = 0x8;
  static constexpr u32 LOCAL_MOMLIST_PENDING = 0x20;

  // Branch record flag bits.
  static constexpr u32 RECORD_START = 0x1;  // read by the trunk
  static constexpr u32 RECORD_OWN_PLACEMENT = 0x2;
  static constexpr u32 RECORD_KEEP_ATTRIBUTE = 0x4;
  static constexpr u32 RECORD_XY_SKIP_EXEC = 0x8;
  static constexpr u32 RECORD_XY_SKIP_DRAW = 0x10;
  static constexpr u32 RECORD_NOTICE = 0x20;  // read by the trunk
  static constexpr u32 RECORD_Z_SKIP_EXEC = 0x40;
  static constexpr u32 RECORD_Z_SKIP_DRAW = 0x80;
  static constexpr u32 RECORD_HIERARCHY = 0x100;
  static constexpr u32 RECORD_ATTRIBUTE_40 = 0x200;

  // Leaf control flag bits read here.
  static constexpr u32 CONTROL_NOTICE = 0x1;
  static constexpr u32 CONTROL_OWN_BLEND = 0x100;
  static constexpr u32 CONTROL_ATTACH = 0x200;

  static constexpr u32 kMaxHierarchyControls = 256;
  static constexpr s32 kMaxLeavesPerGeneration = 4096;
  static constexpr u32 kPrimitiveStep = 32;

  // From the data instance's current branch record; `handOver` (may be
  // null) is where a chained branch starts. Failed when an array cannot be
  // had or the hierarchy is too deep.
  _fnkBranch(_fnkTrunkStatus* trunk, _fnkBranch** table, const ZvMatrix* handOver);
  ~_fnkBranch() override;

  void ServerExec();
  void ServerDraw();
  void ServerPostExec();

  // Back to the start for a seek to time t (see the .cpp).
  void initializeState(float t);
  // Deletes every leaf and the per-control arrays and sets the ended flag;
  // with chains the top leaf's matrix is kept first for them.
  void _end();
  void _endForBranchChain() { _end(); }
  s32 _isLeafsRunning() const;
  bool _isXYClipOut();
  bool _isZClipOut();
  // Destroys the list, each leaf after all its descendants.
  void _deleteAllLeafs(_fnkLeaf* list, u32 depth);

  // The first leaf of leaf control 0: its matrix, object or sprite; null
  // when there is none.
  _fnkLeaf* _getTopLeaf() const;
  ZvMatrix* _getTopMatrixPtr() const;
  QvObject3D* _getTopObjectPtr() const;
  _fnkSprite* _getTopSpritePtr() const;

  // The leaves of leaf id `leafId` switch to momentum list `listId` in the
  // next exec; leaves made later start with it.
  void _setCurrentMomlistId(u32 leafId, u32 listId);
  void _setMomentumControlId(s32 controlId, s32 a, s32 b);
  // The model or texture index new leaves of leaf control `index` use; an
  // index not below the control count or a negative value changes nothing.
  void _changeCurrertModel(s32 index, s8 value);
  void _changeCurrertTexture(s32 index, s8 value);

  // Falling key order (farthest first).
  static void _quickSort(_fnkPrimitiveControl* list, u32 count);
  static void _rquickSort(_fnkPrimitiveControl* list, s32 first, s32 last);
  static void _spriteConvertMatrix(ZvMatrix* out, const QvSpriteMatrixBase* in);

  bool hasEnded() const { return (flags & FLAG_ENDED) != 0; }
  const _fndBranchControl* record() const { return _pControl; }
  u32 leafControlCount() const { return _leafCount; }
  _fnkLeaf* leafList(u32 i) const { return _ppLeafList != nullptr && i < _leafCount ? _ppLeafList[i] : nullptr; }
  // Whether leaf control i has made its first generation.
  bool firstGenerationDone(u32 i) const { return _pFirstDone != nullptr && i < _leafCount && _pFirstDone[i] != 0; }
  // The texture index selected for leaf control i; -1 when there is none.
  s32 currentTexture(u32 i) const { return _pTexture != nullptr && i < _leafCount ? _pTexture[i] : -1; }

  ZvMatrix _handOver;
  _fnkBranchStatus _status;
  _fnkTrunkStatus* _pTrunkStatus;
  FnkDataInst* _pDataInst;
  const _fndBranchControl* _pControl;
  _fnkBranch** _ppBranchTable;
  u32 _localFlags = 0;
  float _startWait = 0.0f;
  u32 _pendingLeafId = 0;
  u32 _pendingListId = 0;

 private:
  const _fndLeafControl* control(u32 i) const;
  void selectLeaf(u32 i) const;
  void _coordinate();
  void _makeLeaf(_fnkLeaf** head, u32 index, _fnkLeaf* parent);
  bool _isMakeLeaf(const _fndLeafControl* control, u32 index, _fnkLeaf* parent);
  s32 _getLeafMakeNum(const _fndLeafControl* control);
  // The model leaf a new leaf of control `index` attaches to, or null.
  _fnkLeaf* attachTarget(const _fndLeafControl* control, _fnkLeaf* leaf) const;
  void _execLeafServerExec(_fnkLeaf* list, ZvMatrix* coordinate, u32 depth);
  void _execLeafServerDraw(_fnkLeaf* list, ZvMatrix* coordinate, u32 depth);
  void _execLeafServerPostExec(_fnkLeaf* list, u32 depth);
  void _rsetCurrentMomlistId(_fnkLeaf* list, u32 depth);
  void _rsetMomentumControlId(_fnkLeaf* list, u32 depth, s32 controlId, s32 a, s32 b);
  void _rinitializeState(_fnkLeaf* list, float t, u32 depth);
  void _deleteFinishedLeafs(_fnkLeaf** head, u32 depth);
  void drawQuads();
  void releaseArrays();

  u32 _leafCount = 0;
  _fnkLeaf** _ppLeafList = nullptr;
  float* _pAccumulator = nullptr;
  s32* _pFirstDone = nullptr;
  s8* _pModel = nullptr;
  s8* _pTexture = nullptr;
  bool _cutReported = false;
};
