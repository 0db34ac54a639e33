/*
 * Runs one branch of a trunk: it makes leaves from the layout's leaf controls, steps them each
 * frame and deletes them at the end. ServerExec waits out the start delay, settles the placement,
 * tests clipping, makes new leaves and then steps all lists. In a flat branch _ppLeafList[i] holds
 * the leaves of control i; in a hierarchy each control is a level, entry 0 holds the roots and the
 * rest hang from _pChild. The data instance has a single current leaf control, so selectLeaf comes
 * before a leaf is built, stepped or deleted.
 */
#include "layout/kernel/FnkBranch.h"

#include <cmath>
#include <new>

#include "engine/core/Debug.h"
#include "engine/math/Random.h"
#include "layout/kernel/FnkCameraQuery.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkSprite.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"

namespace {

constexpr float kEpsilon = 1.1920929e-07f;
constexpr u32 kKindModel = 0, kKindText = 4;

template <typename T>
T* zeroedArray(u32 n) {
  // At least one element, so ServerExec can take the address of entry 0 even with no leaf
  // controls; the trailing () zeroes the lists, accumulators and marks.
  return new (std::nothrow) T[n == 0 ? 1 : n]();
}

ZvMatrix unitMatrix() {
  ZvMatrix m;
  ZvMatrixInit(&m);
  return m;
}

ZvMatrix product(const ZvMatrix& a, const ZvMatrix& b) {
  ZvMatrix m;
  ZvMatrixMul(&m, &a, &b);
  return m;
}

// The signed-floor draw of the far counts: two draws (none for an empty
// span), the sign from the first, the size from the second.
float signedFloorDraw(float a, float b) {
  // The added 1 lets the floor reach b: for a=2, b=4 the span is 3 and a draw of 0.9 gives 4.7, so
  // 4. For a=-3, b=1, draws of 0.2 and 0.9 give p=-2 and q=1.5, so the result is -1.
  const float span = b - a + 1.0f;
  if (std::fabs(span) < kEpsilon) return a > 0.0f ? std::floor(std::fabs(a)) : -std::floor(std::fabs(a));
  const float p = a + ov::_sRandom::getRandMT_F32() * span;
  const float q = a + ov::_sRandom::getRandMT_F32() * span;
  return p > 0.0f ? std::floor(std::fabs(q)) : -std::floor(std::fabs(q));
}

}  // namespace

// Takes the branch the data instance has selected at this moment, so the caller must select it
// first. A missing record, too deep a hierarchy or a failed allocation sets FLAG_FAILED; the
// object can still be destroyed, and ServerExec then does nothing.
_fnkBranch::_fnkBranch(_fnkTrunkStatus* trunk, _fnkBranch** table, const ZvMatrix* handOver)
    : _pTrunkStatus(trunk),
      _pDataInst(trunk->_pDataInst),
      _pControl(trunk->_pDataInst != nullptr ? trunk->_pDataInst->getCurrentBranch() : nullptr),
      _ppBranchTable(table) {
  if (handOver != nullptr) {
    _handOver = *handOver;
    _localFlags |= LOCAL_HANDOVER;
  } else {
    ZvMatrixInit(&_handOver);
  }
  _localFlags |= LOCAL_CREATE;
  _status._pCoordinateObject = trunk->_pCoordinateObject;
  _status._pCoordinateSprite = trunk->_pCoordinateSprite;
  if (_pControl == nullptr) {
    flags |= FLAG_FAILED;
    return;
  }
  _status._repeat = _pControl->repeat;
  _status._keepAttribute = (_pControl->flags & RECORD_KEEP_ATTRIBUTE) != 0 ? 1 : 0;
  _status._attribute40 = (_pControl->flags & RECORD_ATTRIBUTE_40) != 0 ? 1 : 0;
  _leafCount = _pControl->leafCount;
  // Making, stepping and deleting recurse once per hierarchy level, so this limit bounds the
  // stack. A flat branch loops over its controls and needs no limit.
  if ((_pControl->flags & RECORD_HIERARCHY) != 0 && _leafCount > kMaxHierarchyControls) {
    ov::_sDebug::putConsole("[Fnk][Err] _fnkBranch: a hierarchy of %u leaf controls is deeper than %u; the branch does not run.",
                            _leafCount, kMaxHierarchyControls);
    flags |= FLAG_FAILED;
    return;
  }
  _ppLeafList = zeroedArray<_fnkLeaf*>(_leafCount);
  _pAccumulator = zeroedArray<float>(_leafCount);
  _pFirstDone = zeroedArray<s32>(_leafCount);
  _pModel = zeroedArray<s8>(_leafCount);
  _pTexture = zeroedArray<s8>(_leafCount);
  if (_ppLeafList == nullptr || _pAccumulator == nullptr || _pFirstDone == nullptr || _pModel == nullptr ||
      _pTexture == nullptr) {
    releaseArrays();
    flags |= FLAG_FAILED;
  }
}

_fnkBranch::~_fnkBranch() { _end(); }

// Also used after a partly failed allocation, where some pointers are null. Clearing them makes a
// second call harmless, and a null _ppLeafList tells the other methods that there are no leaves to
// visit.
void _fnkBranch::releaseArrays() {
  delete[] _ppLeafList;
  delete[] _pAccumulator;
  delete[] _pFirstDone;
  delete[] _pModel;
  delete[] _pTexture;
  _ppLeafList = nullptr;
  _pAccumulator = nullptr;
  _pFirstDone = nullptr;
  _pModel = nullptr;
  _pTexture = nullptr;
}

const _fndLeafControl* _fnkBranch::control(u32 i) const {
  return i < _leafCount ? _pControl->leaves.get()[i].get() : nullptr;
}

void _fnkBranch::selectLeaf(u32 i) const { _pDataInst->SetCurrentLeafData(i); }

_fnkLeaf* _fnkBranch::_getTopLeaf() const { return leafList(0); }
ZvMatrix* _fnkBranch::_getTopMatrixPtr() const {
  _fnkLeaf* top = _getTopLeaf();
  return top != nullptr ? &top->_matrix : nullptr;
}
QvObject3D* _fnkBranch::_getTopObjectPtr() const {
  _fnkLeaf* top = _getTopLeaf();
  return top != nullptr ? top->_status._pObject : nullptr;
}
_fnkSprite* _fnkBranch::_getTopSpritePtr() const {
  _fnkLeaf* top = _getTopLeaf();
  return top != nullptr ? top->_status._pSprite : nullptr;
}

// Looking at the list heads is enough, because children are reachable only through a leaf in one
// of these lists.
s32 _fnkBranch::_isLeafsRunning() const {
  for (u32 i = 0; _ppLeafList != nullptr && i < _leafCount; ++i) {
    if (_ppLeafList[i] != nullptr) return 1;
  }
  return 0;
}

// The flag is worked out afresh on each call and also set when only the draw skip is asked for;
// ServerExec then carries on, as it returns early only for the exec skip.
bool _fnkBranch::_isXYClipOut() {
  _localFlags &= ~LOCAL_XY_CLIPPED;
  if ((_pControl->flags & (RECORD_XY_SKIP_EXEC | RECORD_XY_SKIP_DRAW)) != 0 &&
      !_fnkInsideViewSphere(_status._placement, _pControl->radius)) {
    _localFlags |= LOCAL_XY_CLIPPED;
  }
  return (_localFlags & LOCAL_XY_CLIPPED) != 0;
}

bool _fnkBranch::_isZClipOut() {
  _localFlags &= ~LOCAL_Z_CLIPPED;
  // A farDistance of 0 or less switches the test off; otherwise it is compared directly with the
  // result of _fnkCameraDistance2, so both must be in the same measure.
  if ((_pControl->flags & (RECORD_Z_SKIP_EXEC | RECORD_Z_SKIP_DRAW)) != 0 && _pControl->farDistance > 0.0f &&
      _fnkCameraDistance2(_status._placement) > _pControl->farDistance) {
    _localFlags |= LOCAL_Z_CLIPPED;
  }
  return (_localFlags & LOCAL_Z_CLIPPED) != 0;
}

void _fnkBranch::ServerExec() {
  if ((flags & (FLAG_ENDED | FLAG_FAILED)) != 0 || _ppLeafList == nullptr) return;
  if ((flags & FLAG_STARTED) == 0) {
    // The wait is tested before it grows: with a delay of 2 and a step of 1, two calls only wait
    // and the third starts and runs the branch. The wait also runs down while the branch is
    // asleep.
    if (_startWait >= _pControl->startDelay) {
      flags |= FLAG_STARTED;
    } else {
      _startWait += _pTrunkStatus->_frameStep;
    }
  }
  if ((flags & FLAG_STARTED) == 0 || (flags & FLAG_ASLEEP) != 0) return;

  // Order matters: the trunk's coordinate is the base, a handed-over matrix replaces it, and
  // _coordinate then builds on the result. Without its own placement the branch starts from the
  // trunk again each frame, so node products do not pile up.
  if ((_pControl->flags & RECORD_OWN_PLACEMENT) == 0) _status._placement = _pTrunkStatus->_coordinate;
  if ((_localFlags & LOCAL_HANDOVER) != 0) _status._placement = _handOver;
  _coordinate();

  // Returning here leaves LOCAL_MOMLIST_PENDING set, so a list change requested while the branch
  // is clipped waits for the next frame that gets through.
  if (_isXYClipOut() && (_pControl->flags & RECORD_XY_SKIP_EXEC) != 0) return;
  if (_isZClipOut() && (_pControl->flags & RECORD_Z_SKIP_EXEC) != 0) return;

  // Leaves are made before the lists are stepped, so a new leaf gets its first step in the same
  // frame.
  _makeLeaf(&_ppLeafList[0], 0, nullptr);
  _status._primitiveCount = 0;
  for (u32 i = 0; i < _leafCount; ++i) {
    if ((_localFlags & LOCAL_MOMLIST_PENDING) != 0) {
      for (_fnkLeaf* leaf = _ppLeafList[i]; leaf != nullptr; leaf = leaf->_pNext) {
        _rsetCurrentMomlistId(leaf->_pChild, i + 1);
        // Selected after the recursion, not before, because visiting the children moves the data
        // instance's current leaf to deeper controls. The other recursive walks keep the same
        // order.
        selectLeaf(i);
        if (leaf->_pControl->id == static_cast<s32>(_pendingLeafId)) leaf->_setCurrentMomlistId(_pendingListId);
      }
    }
    _execLeafServerExec(_ppLeafList[i], &_status._placement, i);
  }
  _localFlags &= ~LOCAL_MOMLIST_PENDING;
}

void _fnkBranch::_rsetCurrentMomlistId(_fnkLeaf* list, u32 depth) {
  for (_fnkLeaf* leaf = list; leaf != nullptr; leaf = leaf->_pNext) {
    _rsetCurrentMomlistId(leaf->_pChild, depth + 1);
    selectLeaf(depth);
    if (leaf->_pControl->id == static_cast<s32>(_pendingLeafId)) leaf->_setCurrentMomlistId(_pendingListId);
  }
}

// Mode 0 leaves the placement alone, mode 2 takes it from the top leaf of another branch, and any
// other mode uses the trunk's coordinate object or sprite. In mode 2 a source index out of range,
// an empty table entry or a source without leaves also leaves the placement as ServerExec set it.
void _fnkBranch::_coordinate() {
  const _fndBranchControl& r = *_pControl;
  const bool keep = r.keepRotation != 0;
  if (r.coordinateMode == 0) return;
  if (r.coordinateMode == 2) {
    const _fndTrunkControl* trunk = _pDataInst->getCurrentTrunk();
    if (trunk == nullptr || r.sourceBranch >= trunk->branchCount) return;
    const _fnkBranch* source = _ppBranchTable[r.sourceBranch];
    _fnkLeaf* top = source != nullptr ? source->_getTopLeaf() : nullptr;
    if (top == nullptr) return;
    _status._pCoordinateObject = top->_status._pObject;
    _status._pCoordinateSprite = top->_status._pSprite;
    ZvMatrix base = top->_matrix;
    if (!keep) ZvMatrixUnitRotate(&base);
    // Node -1 asks for the leaf's own matrix; a leaf with neither object nor sprite has no node to
    // read and is treated the same way.
    if (r.node == -1 || (top->_status._pObject == nullptr && top->_status._pSprite == nullptr)) {
      _status._placement = base;
      return;
    }
    ZvMatrix node = unitMatrix();
    if (top->_status._pObject != nullptr) {
      top->_status._pObject->GetNodeMatrix(&node, r.node);
    } else {
      top->_status._pSprite->GetNodeMatrix(&node, r.node);
    }
    if (!keep) ZvMatrixUnitRotate(&node);
    _status._placement = product(base, node);
    return;
  }
  _status._pCoordinateObject = _pTrunkStatus->_pCoordinateObject;
  _status._pCoordinateSprite = _pTrunkStatus->_pCoordinateSprite;
  // A negative node still refreshes the two coordinate pointers above but keeps the placement.
  // Past this point an object takes precedence over a sprite.
  if (r.node < 0) return;
  if (QvObject3D* object = _status._pCoordinateObject) {
    if (keep) {
      // Copied first, because the call writes its result into the same matrix that serves as its
      // base.
      const ZvMatrix base = _status._placement;
      object->GetNodeConverted(&_status._placement, &base, r.node);
    } else {
      ZvMatrix node = unitMatrix();
      object->GetNodeMatrix(&node, r.node);
      ZvMatrixUnitRotate(&node);
      _status._placement = product(_status._placement, node);
    }
  } else if (_fnkSprite* sprite = _status._pCoordinateSprite) {
    ZvMatrix node = unitMatrix();
    sprite->GetNodeMatrix(&node, r.node);
    if (!keep) ZvMatrixUnitRotate(&node);
    _status._placement = product(_status._placement, node);
  }
}

// A flat branch loops over all controls, moving head to each one's list. A hierarchy handles one
// control, then calls itself for each leaf on that level with the leaf's _pChild as head, and
// returns; leaves just made can therefore receive children in the same call.
void _fnkBranch::_makeLeaf(_fnkLeaf** head, u32 index, _fnkLeaf* parent) {
  const bool hierarchy = (_pControl->flags & RECORD_HIERARCHY) != 0;
  for (; index < _leafCount; ++index, head = hierarchy ? head : &_ppLeafList[index]) {
    selectLeaf(index);
    const _fndLeafControl* c = control(index);
    if (_isMakeLeaf(c, index, parent)) {
      if ((c->flags & CONTROL_NOTICE) != 0 && _pTrunkStatus->_pCallBack != nullptr) {
        _pTrunkStatus->_pCallBack(FNK_MESSAGE_GENERATION, _status._counter, c->noticeValue1, c->noticeValue2);
        // Selected again in case the callback moved the data instance's current leaf.
        selectLeaf(index);
      }
      const s32 n = _getLeafMakeNum(c);
      // New leaves go to the end of the list, so the top leaf that placements and hand-over read
      // stays the oldest one.
      _fnkLeaf* tail = *head;
      while (tail != nullptr && tail->_pNext != nullptr) tail = tail->_pNext;
      for (s32 k = 0; k < n; ++k) {
        selectLeaf(index);
        // By now the notice has been sent and the generation counted, so a control whose resources
        // are not attached uses up its turn without making leaves.
        if (_pDataInst->CheckVirtualResourceAttached(c) == 0) continue;
        _fnkLeafSetup setup;
        setup._generation = n;
        setup._index = k;
        setup._controlIndex = static_cast<s32>(index);
        setup._modelIndex = static_cast<u8>(_pModel[index]);
        setup._textureIndex = static_cast<u8>(_pTexture[index]);
        auto* leaf = new (std::nothrow) _fnkLeaf(_pTrunkStatus, &_status, &setup);
        if (leaf == nullptr) continue;
        // The requested ids remain after the pending flag is cleared, so leaves generated later
        // with that id also switch to the requested list.
        if (leaf->_pControl->id == static_cast<s32>(_pendingLeafId)) leaf->_setCurrentMomlistId(_pendingListId);
        leaf->_pParent = parent;
        if (tail == nullptr) {
          *head = leaf;
        } else {
          tail->_pNext = leaf;
          leaf->_pPrev = tail;
        }
        tail = leaf;
        if ((c->flags & CONTROL_ATTACH) != 0 && c->kind == kKindModel && leaf->_status._pObject != nullptr) {
          if (_fnkLeaf* target = attachTarget(c, leaf)) leaf->_status._pObject->Attach(target->_status._pObject);
        }
      }
    }
    if (hierarchy) {
      for (_fnkLeaf* leaf = *head; leaf != nullptr; leaf = leaf->_pNext) _makeLeaf(&leaf->_pChild, index + 1, leaf);
      return;
    }
  }
}

// In a hierarchy the target is a level above the leaf: from depth 3 with target 1 the walk passes
// depth 2 and stops at 1. In a flat branch it is a control index and the first leaf of that list
// is taken, so a control whose list is still empty gives no target. Null means the leaf stays
// unattached.
_fnkLeaf* _fnkBranch::attachTarget(const _fndLeafControl* c, _fnkLeaf* leaf) const {
  _fnkLeaf* target = nullptr;
  if ((_pControl->flags & RECORD_HIERARCHY) != 0) {
    if (c->attachTarget >= leaf->_depth) return nullptr;
    for (target = leaf; target != nullptr && target->_depth > c->attachTarget;) target = target->_pParent;
  } else if (c->attachTarget < _leafCount) {
    target = _ppLeafList[c->attachTarget];
  }
  if (target == nullptr || target == leaf || target->_pControl->kind != kKindModel) return nullptr;
  return target->_status._pObject != nullptr ? target : nullptr;
}

// Decides whether a control generates now. Children use their parent's clock, accumulator and
// started mark, so each parent has its own schedule; other leaves use the branch's. The first
// generation after startTime skips the interval, window and probability tests.
bool _fnkBranch::_isMakeLeaf(const _fndLeafControl* c, u32 index, _fnkLeaf* parent) {
  if (c == nullptr || index >= _leafCount) return false;
  const bool child = (_pControl->flags & RECORD_HIERARCHY) != 0 && index > 0 && parent != nullptr;
  const float time = child ? parent->_time : _status._counter;
  float& accumulator = child ? parent->_childAccumulator : _pAccumulator[index];
  if (c->startTime > time) return false;
  if (child) {
    if ((parent->_leafFlags & _fnkLeaf::LEAF_CHILDREN_STARTED) == 0) {
      parent->_leafFlags |= _fnkLeaf::LEAF_CHILDREN_STARTED;
      return true;
    }
    // Generating just once is written differently by level: a negative interval for children, 0
    // for the rest. A child interval of 0 can generate on every call.
    if (c->interval < 0.0f) return false;
  } else {
    if (_pFirstDone[index] == 0) {
      _pFirstDone[index] = 1;
      return true;
    }
    if (c->interval == 0.0f) return false;
  }
  if (c->interval > accumulator) return false;
  // The remainder is kept: 25 against an interval of 10 leaves 15, enough for the next call, since
  // one call gives at most one generation. It is taken off before the tests below, so a refused
  // generation still uses up its interval.
  accumulator -= c->interval;
  if ((_localFlags & LOCAL_CREATE) == 0) return false;
  // The window runs from startTime and excludes its end: with start 30 and window 20, time 49
  // passes and time 50 does not. A negative window never closes.
  if (c->window >= 0.0f && !(c->window > time - c->startTime)) return false;
  return c->probability > ov::_sRandom::getRandMT_F32();
}

// Picks percentage and count range by camera distance: the near fields, the far fields, or a blend
// between them. A negative nearDistance or farDistance turns this off and uses the near fields.
// The result is 0 to kMaxLeavesPerGeneration.
s32 _fnkBranch::_getLeafMakeNum(const _fndLeafControl* c) {
  const float d2 = _fnkCameraDistance2(_status._placement);
  float percentage, minimum, maximum;
  bool fixed;  // the count is the minimum
  bool far = false;
  if (c->nearDistance < 0.0f || c->farDistance < 0.0f || d2 < c->nearDistance) {
    percentage = c->probability, minimum = c->countMin, maximum = c->countMax;
    fixed = c->countMax < 0.0f;
  } else if (d2 > c->farDistance) {
    percentage = c->farPercentage, minimum = c->farCountMin, maximum = c->farCountMax;
    fixed = c->farCountMax < 0.0f;
    far = true;
  } else {
    // Equal near and far fields leave no span to go along: the near end.
    const float span = c->farDistance - c->nearDistance;
    // With near 100, far 300 and a distance of 200, t is 0.5, so countMin 4 and farCountMin 2
    // blend to 3.
    const float t = span > 0.0f ? (d2 - c->nearDistance) / span : 0.0f;
    percentage = c->probability - (c->probability - c->farPercentage) * t;
    minimum = c->countMin - (c->countMin - c->farCountMin) * t;
    maximum = c->countMax - (c->countMax - c->farCountMax) * t;
    fixed = c->farCountMax < 0.0f;
  }
  // The percentage is on a 0 to 100 scale: against 25, a draw of 0.3 becomes 30 and yields no
  // leaves, while 0.2 becomes 20 and goes on.
  if (ov::_sRandom::getRandMT_F32() * 100.0f > percentage) return 0;
  const float count = fixed ? minimum : far ? signedFloorDraw(minimum, maximum) : _fnkRangeDraw(minimum, maximum);
  if (!(count >= 1.0f)) return 0;  // negatives and NaN too
  // Compared as a float before the cast, since converting a float beyond the range of s32 is
  // undefined. The message is put out once per branch, not for every cut.
  if (count >= static_cast<float>(kMaxLeavesPerGeneration + 1)) {
    if (!_cutReported) {
      ov::_sDebug::putConsole("[Fnk][Err] _fnkBranch: a generation of %g leaves is cut to %d.", static_cast<double>(count),
                              kMaxLeavesPerGeneration);
      _cutReported = true;
    }
    return kMaxLeavesPerGeneration;
  }
  return static_cast<s32>(count);
}

// Steps each leaf before its children, so they are placed on the matrix their parent has after its
// own step. depth must be the control index of the list, as it selects the control.
void _fnkBranch::_execLeafServerExec(_fnkLeaf* list, ZvMatrix* coordinate, u32 depth) {
  const bool hierarchy = (_pControl->flags & RECORD_HIERARCHY) != 0;
  for (_fnkLeaf* leaf = list; leaf != nullptr; leaf = leaf->_pNext) {
    selectLeaf(depth);
    leaf->ServerExec(coordinate);
    if (leaf->_pChild == nullptr) continue;
    ZvMatrix* childCoordinate = coordinate;
    if (hierarchy) {
      childCoordinate = &leaf->_matrix;
      // The children's control, one level down, decides how they are placed on this leaf; mode 1
      // puts them on a node, using the matrix the leaf provides as storage.
      const _fndLeafControl* c = control(depth + 1);
      if (c != nullptr && c->childCoordinateMode == 1) {
        childCoordinate = leaf->_getCoordMatrixPtr();
        // Without that storage the children are not stepped in this frame.
        if (childCoordinate == nullptr) continue;
        const bool converted = c->nodeMatrix != 0;
        const u32 kind = leaf->_pControl->kind;
        ZvMatrix node = unitMatrix();
        if (kind == kKindModel && converted) {
          if (leaf->_status._pObject != nullptr) {
            leaf->_status._pObject->GetNodeConverted(childCoordinate, &leaf->_matrix, c->node);
          }
        } else if (kind == kKindModel) {
          // Without an object, node stays the unit matrix and the children sit on the leaf itself.
          if (leaf->_status._pObject != nullptr) leaf->_status._pObject->GetNodeMatrix(&node, c->node);
          ZvMatrixUnitRotate(&node);
          *childCoordinate = product(leaf->_matrix, node);
        } else if (kind == kKindText) {
          if (leaf->_status._pSprite != nullptr) leaf->_status._pSprite->GetNodeMatrix(&node, c->node);
          if (!converted) ZvMatrixUnitRotate(&node);
          *childCoordinate = product(leaf->_matrix, node);
        }
      }
    }
    _execLeafServerExec(leaf->_pChild, childCoordinate, depth + 1);
  }
}

// Only notes the request, and a second call before it is applied replaces the first.
// _setMomentumControlId, by contrast, reaches the existing leaves at once.
void _fnkBranch::_setCurrentMomlistId(u32 leafId, u32 listId) {
  _pendingLeafId = leafId;
  _pendingListId = listId;
  _localFlags |= LOCAL_MOMLIST_PENDING;
}

void _fnkBranch::_setMomentumControlId(s32 controlId, s32 a, s32 b) {
  for (u32 i = 0; _ppLeafList != nullptr && i < _leafCount; ++i) _rsetMomentumControlId(_ppLeafList[i], i, controlId, a, b);
}

void _fnkBranch::_rsetMomentumControlId(_fnkLeaf* list, u32 depth, s32 controlId, s32 a, s32 b) {
  for (_fnkLeaf* leaf = list; leaf != nullptr; leaf = leaf->_pNext) {
    _rsetMomentumControlId(leaf->_pChild, depth + 1, controlId, a, b);
    selectLeaf(depth);
    leaf->_setMomentumControlId(controlId, a, b);
  }
}

// Affects leaves made from now on, as _makeLeaf reads the entry when it fills the setup. Negative
// values are refused, so its cast to u8 keeps the number; after _end the null array makes this a
// no-op.
void _fnkBranch::_changeCurrertModel(s32 index, s8 value) {
  if (_pModel == nullptr || index < 0 || static_cast<u32>(index) >= _leafCount || value < 0) return;
  _pModel[index] = value;
}

void _fnkBranch::_changeCurrertTexture(s32 index, s8 value) {
  if (_pTexture == nullptr || index < 0 || static_cast<u32>(index) >= _leafCount || value < 0) return;
  _pTexture[index] = value;
}

// The interval accumulators and first-generation marks are kept, so a control that has already
// made its first generation does not count as new again.
void _fnkBranch::initializeState(float t) {
  _startWait = 0.0f;
  _localFlags = 0;
  ZvMatrixInit(&_status._placement);
  _status._counter = 0.0f;
  for (u32 i = 0; _ppLeafList != nullptr && i < _leafCount; ++i) {
    for (_fnkLeaf* leaf = _ppLeafList[i]; leaf != nullptr; leaf = leaf->_pNext) {
      _rinitializeState(leaf->_pChild, t, i + 1);
      selectLeaf(i);
      leaf->initializeState(t);
    }
  }
}

void _fnkBranch::_rinitializeState(_fnkLeaf* list, float t, u32 depth) {
  for (_fnkLeaf* leaf = list; leaf != nullptr; leaf = leaf->_pNext) {
    _rinitializeState(leaf->_pChild, t, depth + 1);
    selectLeaf(depth);
    leaf->initializeState(t);
  }
}

// Children go before their parent, and the next link is read before the leaf is deleted. Siblings
// are handled by the loop, so recursion grows with depth and not with the number of leaves.
void _fnkBranch::_deleteAllLeafs(_fnkLeaf* list, u32 depth) {
  while (list != nullptr) {
    _fnkLeaf* next = list->_pNext;
    _deleteAllLeafs(list->_pChild, depth + 1);
    list->_pChild = nullptr;
    selectLeaf(depth);
    delete list;
    list = next;
  }
}

void _fnkBranch::_end() {
  // Lets the destructor call this again after an earlier _end without repeating the work.
  if ((flags & FLAG_ENDED) != 0 && _ppLeafList == nullptr && _status._pPrimitives == nullptr) return;
  if (_pControl != nullptr && _pControl->chainCount != 0) {
    // Must come before the deletion below, because the matrix lives inside the top leaf. With no
    // leaf left, the earlier _handOver stays.
    if (const ZvMatrix* top = _getTopMatrixPtr()) _handOver = *top;
  }
  for (u32 i = 0; _ppLeafList != nullptr && i < _leafCount; ++i) {
    _deleteAllLeafs(_ppLeafList[i], i);
    _ppLeafList[i] = nullptr;
  }
  releaseArrays();
  delete[] _status._pPrimitives;
  _status._pPrimitives = nullptr;
  _status._primitiveCapacity = 0;
  _status._primitiveCount = 0;
  flags |= FLAG_ENDED;
}

void _fnkBranch::_quickSort(_fnkPrimitiveControl* list, u32 count) {
  // A count of 0 would make the last index -1 and the pivot read outside the list.
  if (count < 2) return;
  _rquickSort(list, 0, static_cast<s32>(count) - 1);
}

// Sorts in place from the largest key to the smallest, without keeping the order of equal keys.
// Keys 1, 5, 3 give pivot 2; swapping the ends makes 3, 5, 1, and the range of the first two is
// then sorted to 5, 3, 1.
void _fnkBranch::_rquickSort(_fnkPrimitiveControl* list, s32 first, s32 last) {
  const float pivot = 0.5f * (list[first]._key + list[last]._key);
  s32 i = first, j = last;
  while (i <= j) {
    // Bounded scans: an infinite or NaN key must not walk off the range.
    while (i < last && list[i]._key > pivot) ++i;
    while (j > first && list[j]._key < pivot) --j;
    if (i <= j) {
      const _fnkPrimitiveControl t = list[i];
      list[i] = list[j];
      list[j] = t;
      ++i;
      --j;
    }
  }
  if (i - 1 > first) _rquickSort(list, first, i - 1);
  if (j + 1 < last) _rquickSort(list, j + 1, last);
}

// Widens a 3x3 matrix to 4x4 by putting a zero third column in and moving the old third column to
// the fourth: a row 1, 0, 5 becomes 1, 0, 0, 5. The last row is that of a unit matrix.
void _fnkBranch::_spriteConvertMatrix(ZvMatrix* out, const QvSpriteMatrixBase* in) {
  const float f[16] = {in->m[0][0], in->m[0][1], 0.0f, in->m[0][2],  //
                       in->m[1][0], in->m[1][1], 0.0f, in->m[1][2],  //
                       in->m[2][0], in->m[2][1], 0.0f, in->m[2][2],  //
                       0.0f,        0.0f,        0.0f, 1.0f};
  ZvMatrixSet(out, f);
}
