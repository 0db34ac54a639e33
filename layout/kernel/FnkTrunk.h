// FnkTrunk: one playing instance of one trunk of a layout. The game starts
// it on a data instance with a trunk index, writes its coordinate matrix and
// colour (_status) when it wants, and steps it once per frame: ServerExec(dt)
// (start delay, culling, branch re-creation, the branches' exec), then in
// the draw phase ServerDraw() and ServerPostExec() (the branches' post-exec,
// the elapsed time, the end time and the timed notices). It owns one
// _fnkBranch per branch record, created at start (record flag bit 0), by
// StartBranch, by repeats and by the chains of ended branches.
//
// Branch operations take a branch record's id, -1 for every branch (except
// where said), and work in record order. Because the data instance's cursors
// are shared by every trunk of that instance, every operation selects its
// own trunk and branch records again; two trunks of one instance may be
// stepped alternately but never at the same time.
//
// Failures: Start refuses (0) a null instance, a trunk index without a
// record and a trunk already started; a table that cannot be allocated
// leaves the trunk started and failed, doing nothing. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataFormat.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

class FnkDataInst;
class QvObject3D;
class _fnkBranch;
class _fnkSprite;

class FnkTrunk : public _fnkBase {
 public:
  // Trunk record flag bits.
  static constexpr u32 RECORD_SPHERE_SKIP_EXEC = 0x1;
  static constexpr u32 RECORD_SPHERE_SKIP_DRAW = 0x2;
  static constexpr u32 RECORD_FAR_SKIP_EXEC = 0x8;
  static constexpr u32 RECORD_FAR_SKIP_DRAW = 0x10;
  static constexpr u32 RECORD_DEBUG = 0x20;
  static constexpr u32 RECORD_PUSH_ATTRIBUTE = 0x40;
  static constexpr u32 RECORD_NO_RUN_COUNTER = 0x80;
  static constexpr u32 RECORD_LIGHTS = 0x200;

  // An idle trunk: identity matrix, colour 1.0, time base and step timeBase.
  explicit FnkTrunk(float timeBase);
  ~FnkTrunk() override;

  // 1 started. Null servers mean the defaults.
  s32 Start(FnkDataInst* instance, u32 trunkIndex, QvObject3D* coordinateObject = nullptr,
            FnkMomServer* moduleServer = nullptr, FnkLightServer* lightServer = nullptr);
  // 1 when the trunk had been started: it ends and starts again, without
  // waiting for its start delay and without repeating reported notices.
  s32 Restart();

  // dt: the frame step; a negative or NaN step counts as 0.
  void ServerExec(float dt);
  void ServerDraw();
  void ServerPostExec();
  // Jumps to `time` when it has reached the start delay.
  void setFrame(float time);
  void initializeStatus(float time);

  void SetCoordinateObject(QvObject3D* object);
  void SetCoordinateSprite(_fnkSprite* sprite);
  void SetMessageCallBack(_fnkTrunkStatus::MessageCallBack callback) { _status._pCallBack = callback; }

  // 1 when a branch was created.
  virtual s32 StartBranch(s32 id, u32 restart);
  // 1 when an existing branch matched.
  virtual s32 SleepBranch(s32 id);
  virtual s32 ResumeBranch(s32 id);
  // 1 when a branch record matched, existing or not.
  virtual s32 StopCreation(s32 id);
  virtual s32 ResumeCreation(s32 id);
  // 1 when an existing branch matched; a branch with a camera leaf stays.
  virtual s32 FinishBranch(s32 id);
  // The exact id (no wildcard).
  s32 IsBranchRunning(s32 id);
  void SetCurrentMomlistId(s32 id, u32 leafId, u32 listId);
  void SetMomentumControlId(s32 id, s32 controlId, s32 value1, s32 value2);
  // 1 once IsEnd has seen running leaves and nothing runs any more.
  s32 IsEnd();
  bool IsEnableRunCounter() const;

  QvObject3D* _getTopObjectPtr() const;
  _fnkSprite* _getTopSpritePtr() const;
  ZvMatrix* _getTopMatrixPtr() const;
  QvObject3D* _getObjectPtr(s32 id);
  _fnkSprite* _getSpritePtr(s32 id);
  ZvMatrix* _getMatrixPtr(s32 id);
  s32 ChangeCurrertModel(s32 branchId, s32 leafId, s8 index);
  s32 ChangeCurrertTexture(s32 branchId, s32 leafId, s32 index);
  QvObject3D* searchQvObject3D(s32 branchId, s32 leafId);

  float getElapsedTime() const { return _elapsedTime; }
  u32 getTrunkIndex() const { return _trunkIndex; }
  u32 getBranchCount() const { return _branchCount; }
  // The branch of record b, or null when it does not exist now.
  _fnkBranch* getBranch(u32 b) const { return _ppBranch != nullptr && b < _branchCount ? _ppBranch[b] : nullptr; }

  _fnkTrunkStatus _status;

 private:
  struct ChainEntry {
    s32 pending = 0;
    s32 matrixPresent = 0;
    ZvMatrix matrix;
  };

  bool active() const { return (flags & FLAG_STARTED) != 0 && (flags & (FLAG_ENDED | FLAG_FAILED)) == 0; }
  bool selectTrunk() const;
  const _fndBranchControl* selectBranch(u32 b) const;
  bool matches(u32 b, s32 id) const;
  s32 setBranchBits(s32 id, u32 bits, bool set, bool local);
  void _newBranch(u32 b, const ZvMatrix* matrix);
  void deleteBranch(u32 b);
  void chainStep();
  void makeCurrentEnvironment() const;
  void _end();
  _fnkBranch* firstBranchOf(s32 id);

  u32 _trunkIndex = 0;
  const _fndTrunkControl* _pControl = nullptr;
  _fnkBranch** _ppBranch = nullptr;
  u32 _branchCount = 0;
  ChainEntry* _pChain = nullptr;
  s32 _outsideSphere = 0;
  s32 _beyondFar = 0;
  float _startTimer = 0.0f;
  float _elapsedTime = 0.0f;
  u32 _noticeCursor = 0;
  s32 _hasRun = 0;
};
