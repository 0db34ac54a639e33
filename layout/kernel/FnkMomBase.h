// _fnkMomBase: the base of every effect module kind. A leaf builds one module
// per momentum record of its current list, chains them through `next` and,
// each frame, runs their exec sides in chain order, then (for modules that
// asked for draw calls) their draw sides, then clears the values senders
// left and advances their local times by the step.
//
// The calling window: a module is "inside" while its local time is at least
// the record's window start and (the end is negative or the time is at most
// the end). The first hook of a side runs once on entry, the now hook every
// frame inside, the finish hook once on the first frame after (only when the
// first hook ran), the after hook every later frame with the keep-calling
// flag; Exec/Draw run inside, or every frame with keep calling.
//
// A kind supplies a static SetUp (null when it cannot build; the leaf then
// fails) and a static GetId, registered with FnkMomServer::AttachMomentum.
// The module reads its record, control and parameters from the data
// instance's cursors at construction: SetUp runs with its record selected.
//
// Ownership: the leaf owns its modules; the status blocks and records are
// borrowed. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

class _fnkMomBase : public _fnkBase {
 public:
  enum GT_COUNTER : s32 { GT_MY = 0, GT_BRANCH = 1, GT_LEAF = 2, GT_MOMENTUM = 3 };
  enum TRANS_VEC_TYPE : s32 {
    TRANS_VEC_LOCAL = 0,        // m = m * T(v)
    TRANS_VEC_ADD = 1,          // translation += v
    TRANS_VEC_SET = 2,          // translation = v
    TRANS_VEC_CAMERA_ADD = 3,   // translation += v given in camera axes
    TRANS_VEC_CAMERA_SET = 4,   // translation = v given in camera axes
    TRANS_VEC_DRAW_5 = 5,       // applied at draw time: moves nothing
    TRANS_VEC_DRAW_6 = 6,
  };
  enum COLOR_BLEND_MODE : s32 { COLOR_MUL = 0, COLOR_ADD = 1, COLOR_SUB = 2 };

  // Call-state bits.
  static constexpr u32 CALL_EXEC_1ST = 0x01;
  static constexpr u32 CALL_DRAW_1ST = 0x02;
  static constexpr u32 CALL_EXEC_FINISHED = 0x04;
  static constexpr u32 CALL_DRAW_FINISHED = 0x08;
  static constexpr u32 CALL_IN_WINDOW = 0x10;
  static constexpr u32 CALL_SEND_PARAM = 0x20;
  static constexpr u32 CALL_WANTS_DRAW = 0x40;

  // Momentum record flag bits.
  static constexpr u8 MOM_KEEP_CALLING = 0x1;
  static constexpr u8 MOM_KEEP_AFFECTION = 0x2;
  static constexpr u8 MOM_TIME_BASE = 0x4;
  static constexpr u8 MOM_DEBUG = 0x8;

  _fnkMomBase(_fnkTrunkStatus* trunk, _fnkBranchStatus* branch, _fnkLeafStatus* leaf);
  // Sets the ended bit.
  ~_fnkMomBase() override;

  // Back before the window: call state 0 (the sender mark and the draw
  // request included); local time t - the trunk's time base with the
  // time-base flag, else 0.
  virtual void initializeState(float t);
  virtual void ExecCalling1st(ZvMatrix*, float) {}
  virtual void ExecCallingNow(ZvMatrix*, float) {}
  virtual void ExecCallingFinished(ZvMatrix*, float) {}
  virtual void ExecCallingAfter(ZvMatrix*, float) {}
  virtual void Exec(ZvMatrix*, float) {}
  virtual void DrawCalling1st(ZvMatrix*, float) {}
  virtual void DrawCallingNow(ZvMatrix*, float) {}
  virtual void DrawCallingFinished(ZvMatrix*, float) {}
  virtual void DrawCallingAfter(ZvMatrix*, float) {}
  virtual void Draw(ZvMatrix*, float) {}
  virtual void ControlCallback(s32, s32) {}
  virtual void SetExternControlParam(u32, float) {}
  virtual void ClearExternControlParam() {}

  // 1 (call state 0x10 set) inside the window, else 0 (cleared).
  s32 _isInCallingTime();
  // The two sides of a frame; called by the leaf only.
  void _serverExec(ZvMatrix* m, float step);
  void _serverDraw(ZvMatrix* m, float step);

  // ControlCallback(a, b) when the record's control id is `controlId`.
  void _setMomentumControlId(s32 controlId, s32 a, s32 b);
  s32 _isKeepAffection() const { return (_pMomentum->flags & MOM_KEEP_AFFECTION) != 0 ? 1 : 0; }
  bool IsDebug() const { return _pTrunkStatus->_debugMode != 0 && (_pMomentum->flags & MOM_DEBUG) != 0; }

  // Counters with branch clock B, control start L, window start W, local
  // time t: t - max(W, 0); B; B - L; B - L - W. GetGTCounter by kind; a
  // kind outside 0 to 3 gives 0.
  float GetMyCounter() const;
  float GetBranchCounter() const;
  float GetLeafGTCounter() const;
  float GetMomGTCounter() const;
  float GetGTCounter(GT_COUNTER kind) const;

  // From the next frame the leaf stays where it is this frame.
  void DetachCoordinate() { _pLeafStatus->_flags |= _fnkLeafStatus::FLAG_DETACHED; }
  void SetLocalTimeRate(float rate);
  void ResetLocalTimeRate() { _pLeafStatus->_flags &= static_cast<u16>(~_fnkLeafStatus::FLAG_TIME_RATE); }

  // Marks a parameter sender. Its first exec (SendParamTarget) looks for the
  // first module after it that is not a sender; without one the sender
  // marks itself failed.
  void SetSendParam() { _callState |= CALL_SEND_PARAM; }
  bool IsSendParam() const { return (_callState & CALL_SEND_PARAM) != 0; }
  // The target of this sender: found once, then kept. Null (and failed)
  // without one.
  _fnkMomBase* SendParamTarget();
  // The target SendParamTarget found; null before the search or without one.
  _fnkMomBase* sendTarget() const { return _pSendTarget; }

  // out = a*b, a+b or b-a per channel (b null: b = out); other modes leave
  // out as it is.
  void SetColor(QvColorReal* out, COLOR_BLEND_MODE mode, const QvColorReal* a, const QvColorReal* b) const;
  // Moves m by v as the type says (see TRANS_VEC_TYPE); types 3 and 4 need a
  // current camera and change nothing without one; 5 and 6 change nothing.
  void CalcTranslateVectorMain(ZvMatrix* m, TRANS_VEC_TYPE type, const KfVector* v, s32 unused) const;
  // The draw-time counterpart: changes nothing.
  void CalcTranslateVectorDraw(ZvMatrix*, TRANS_VEC_TYPE, const KfVector*, s32) const {}

  // The id of the list holding this module's record (low 8 bits of the
  // data instance's answer) and the output written.
  s32 searchMomentumListID(s32* listId);
  // Entries of the control's resource list 1 for a text leaf, else 0.
  u32 getTesmirTextTableResourceNumber() const;

  FnkDataInst* _pDataInst;
  _fndMomentum* _pMomentum;
  _fndLeafControl* _pLeafControl;
  u32 _callState = 0;
  float _localTime = 0.0f;
  _fnkMomBase* _pNext = nullptr;
  _fnkTrunkStatus* _pTrunkStatus;
  _fnkBranchStatus* _pBranchStatus;
  _fnkLeafStatus* _pLeafStatus;
  _fndMomParam* _pParam;

 private:
  _fnkMomBase* _pSendTarget = nullptr;
  bool _bSendSearched = false;
};
