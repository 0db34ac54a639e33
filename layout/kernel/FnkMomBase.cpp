/*
 * Base of the modules in a leaf's chain: it turns a record's time window into calls of the virtual
 * hooks. _serverExec tests _localTime against the window and notes the result in _callState;
 * _serverDraw relies on that note, so exec has to come first. The rest are helpers for the
 * modules: counters, colour and translation arithmetic, and the search for a module that receives
 * parameters.
 */
#include "layout/kernel/FnkMomBase.h"

#include <algorithm>
#include <iterator>

#include "layout/kernel/FnkDataInst.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"

// Record and control are whatever the data instance has current, so the caller selects them first.
// Later initialisers read _pDataInst and _pMomentum, which must therefore be declared ahead of
// them in the class.
_fnkMomBase::_fnkMomBase(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf)
    : _pDataInst(trunk->_pDataInst),
      _pMomentum(_pDataInst->getCurrentMomentum()),
      _pLeafControl(_pDataInst->getCurrentLeaf()),
      _pTrunkStatus(trunk),
      _pBranchStatus(branch),
      _pLeafStatus(leaf),
      _pParam(_pMomentum != nullptr ? _pMomentum->param.get() : nullptr) {
  flags &= ~(FLAG_RUNNING | FLAG_FAILED);
}

_fnkMomBase::~_fnkMomBase() { flags |= FLAG_ENDED; }

void _fnkMomBase::initializeState(float t) {
  _callState = 0;
  // A time-based module starts one _timeBase early, because post-exec adds that amount each frame:
  // t = 30 with a _timeBase of 1 gives 29, then 30.
  _localTime = (_pMomentum->flags & MOM_TIME_BASE) != 0 ? t - _pTrunkStatus->_timeBase : 0.0f;
  flags &= ~(FLAG_RUNNING | FLAG_FAILED);
  _pSendTarget = nullptr;
  _bSendSearched = false;
}

// Both ends belong to the window and a negative end leaves it open. A window of 2 to 4 with a step
// of 1 covers times 2, 3 and 4.
s32 _fnkMomBase::_isInCallingTime() {
  const bool inside = _localTime >= _pMomentum->windowStart &&
                      (_pMomentum->windowEnd < 0.0f || _localTime <= _pMomentum->windowEnd);
  if (inside) {
    _callState |= CALL_IN_WINDOW;
    return 1;
  }
  _callState &= ~CALL_IN_WINDOW;
  return 0;
}

// For a window of 2 to 4 and a step of 1, time 2 calls 1st, Now and Exec, times 3 and 4 call Now
// and Exec, and time 5 calls Finished once. With MOM_KEEP_CALLING, Exec also runs before and after
// the window, and After runs from time 5 on. A step that jumps the whole window calls neither 1st
// nor Finished.
void _fnkMomBase::_serverExec(ZvMatrix* m, float step) {
  const bool keep = (_pMomentum->flags & MOM_KEEP_CALLING) != 0;
  if (_isInCallingTime() != 0) {
    if ((_callState & CALL_EXEC_1ST) == 0) {
      ExecCalling1st(m, step);
      _callState |= CALL_EXEC_1ST;
    }
    ExecCallingNow(m, step);
  } else if ((_callState & CALL_EXEC_1ST) != 0) {
    if ((_callState & CALL_EXEC_FINISHED) == 0) {
      ExecCallingFinished(m, step);
      _callState |= CALL_EXEC_FINISHED;
    }
    if (keep) ExecCallingAfter(m, step);
  }
  if ((_callState & CALL_IN_WINDOW) != 0 || keep) Exec(m, step);
}

// Uses the window bit from the last exec instead of testing the time again, and keeps its own
// first and finished bits.
void _fnkMomBase::_serverDraw(ZvMatrix* m, float step) {
  const bool keep = (_pMomentum->flags & MOM_KEEP_CALLING) != 0;
  if ((_callState & CALL_IN_WINDOW) != 0) {
    if ((_callState & CALL_DRAW_1ST) == 0) {
      DrawCalling1st(m, step);
      _callState |= CALL_DRAW_1ST;
    }
    DrawCallingNow(m, step);
  } else if ((_callState & CALL_DRAW_1ST) != 0) {
    if ((_callState & CALL_DRAW_FINISHED) == 0) {
      DrawCallingFinished(m, step);
      _callState |= CALL_DRAW_FINISHED;
    }
    if (keep) DrawCallingAfter(m, step);
  }
  if ((_callState & CALL_IN_WINDOW) != 0 || keep) Draw(m, step);
}

void _fnkMomBase::_setMomentumControlId(s32 controlId, s32 a, s32 b) {
  if (_pMomentum->controlId == controlId) ControlCallback(a, b);
}

// A negative window start counts as 0: a start of 5 at local time 7 gives 2, a start of -1 gives
// 7.
float _fnkMomBase::GetMyCounter() const { return _localTime - std::max(_pMomentum->windowStart, 0.0f); }
float _fnkMomBase::GetBranchCounter() const { return _pBranchStatus->_counter; }
// With a branch counter of 50, a startTime of 10 and a windowStart of 5, this gives 40 and
// GetMomGTCounter gives 35. Neither clamps, so both are negative before their start.
float _fnkMomBase::GetLeafGTCounter() const { return _pBranchStatus->_counter - _pLeafControl->startTime; }
float _fnkMomBase::GetMomGTCounter() const {
  return _pBranchStatus->_counter - _pLeafControl->startTime - _pMomentum->windowStart;
}

float _fnkMomBase::GetGTCounter(GT_COUNTER kind) const {
  // In the order of GT_COUNTER.
  static constexpr float (_fnkMomBase::*kCounters[])() const = {
      &_fnkMomBase::GetMyCounter, &_fnkMomBase::GetBranchCounter, &_fnkMomBase::GetLeafGTCounter,
      &_fnkMomBase::GetMomGTCounter};
  // Checks the number of entries but not their order, so a reordered enumeration would pass
  // unnoticed.
  static_assert(std::size(kCounters) == GT_MOMENTUM + 1);
  // A kind from a damaged parameter block must not index past the table.
  if (kind < GT_MY || kind > GT_MOMENTUM) return 0.0f;
  return (this->*kCounters[kind])();
}

// Slows or speeds the whole leaf, not just this module. The rate stays until it is set again or
// the leaf's initializeState clears the flag.
void _fnkMomBase::SetLocalTimeRate(float rate) {
  _pLeafStatus->_timeRate = rate;
  _pLeafStatus->_flags |= _fnkLeafStatus::FLAG_TIME_RATE;
}

// Finds the first later module that is not itself a sender, so several senders in a row share one
// target. The result is remembered, even when null, until initializeState; finding none fails this
// module.
_fnkMomBase* _fnkMomBase::SendParamTarget() {
  if (!_bSendSearched) {
    _bSendSearched = true;
    _pSendTarget = _pNext;
    while (_pSendTarget != nullptr && _pSendTarget->IsSendParam()) _pSendTarget = _pSendTarget->_pNext;
    if (_pSendTarget == nullptr) flags |= FLAG_FAILED;
  }
  return _pSendTarget;
}

void _fnkMomBase::SetColor(QvColorReal* out, COLOR_BLEND_MODE mode, const QvColorReal* a,
                           const QvColorReal* b) const {
  // Copied before out is written, as out itself is the second operand when b is null.
  const QvColorReal bb = b != nullptr ? *b : *out;
  switch (mode) {
    case COLOR_MUL:
      *out = {a->r * bb.r, a->g * bb.g, a->b * bb.b, a->a * bb.a};
      break;
    case COLOR_ADD:
      *out = {a->r + bb.r, a->g + bb.g, a->b + bb.b, a->a + bb.a};
      break;
    // Takes a away from b: 0.25 from 0.75 leaves 0.5. Results are not clamped here.
    case COLOR_SUB:
      *out = {bb.r - a->r, bb.g - a->g, bb.b - a->b, bb.a - a->a};
      break;
    default:
      break;
  }
}

namespace {

// v given in the current camera's axes, in world axes (the view's rotation
// transposed); false when no camera is current.
bool cameraVector(const KfVector* v, KfVector* out) {
  const QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
  if (camera == nullptr || camera->_pCamera == nullptr) return false;
  const auto& view = camera->_pCamera->mtxView;
  // Each output sums down a column of the view, so v = (0, 0, 1) yields its third row.
  out->x = view.m[0][0] * v->x + view.m[1][0] * v->y + view.m[2][0] * v->z;
  out->y = view.m[0][1] * v->x + view.m[1][1] * v->y + view.m[2][1] * v->z;
  out->z = view.m[0][2] * v->x + view.m[1][2] * v->y + view.m[2][2] * v->z;
  out->w = 0.0f;
  return true;
}

}  // namespace

// Elements 3, 7 and 11 hold the translation. The camera modes turn v by the view's rotation
// without adding the camera's position, and leave m unchanged when no camera is current.
void _fnkMomBase::CalcTranslateVectorMain(ZvMatrix* m, TRANS_VEC_TYPE type, const KfVector* v, s32) const {
  KfVector w;
  switch (type) {
    case TRANS_VEC_LOCAL:
      ZvMatrixTranslate(m, v);
      break;
    case TRANS_VEC_ADD:
      m->m[3] += v->x, m->m[7] += v->y, m->m[11] += v->z;
      break;
    case TRANS_VEC_SET:
      m->m[3] = v->x, m->m[7] = v->y, m->m[11] = v->z;
      break;
    case TRANS_VEC_CAMERA_ADD:
      if (cameraVector(v, &w)) m->m[3] += w.x, m->m[7] += w.y, m->m[11] += w.z;
      break;
    case TRANS_VEC_CAMERA_SET:
      if (cameraVector(v, &w)) m->m[3] = w.x, m->m[7] = w.y, m->m[11] = w.z;
      break;
    default:
      break;
  }
}

s32 _fnkMomBase::searchMomentumListID(s32* listId) {
  return _pDataInst->searchMomentumListID(_pMomentum, listId) ? 1 : 0;
}

// The font tag is in _kind only after the leaf has found its table, so a text leaf without one
// gets 0.
u32 _fnkMomBase::getTesmirTextTableResourceNumber() const {
  return _pLeafStatus->_kind == FNK_KIND_FONT ? _pLeafControl->resources[0].count : 0;
}
