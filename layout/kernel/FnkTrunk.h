// FnkTrunk: one playing trunk of a layout, started on a data instance and
// stepped once per frame; its status block carries the placement matrix and
// the colour factor that game code writes.
//
// Stand-in: what it leaves out. No branches, leaves or modules exist and
// nothing is drawn. Start records the instance and the trunk index;
// StartBranch and SleepBranch record their calls (branchCalls()); ServerExec
// of a started trunk advances its elapsed time by the step (a negative or
// NaN step counts as 0), which the runtime does in ServerPostExec;
// ServerDraw and ServerPostExec do nothing; Restart of a started trunk sets
// its time back to 0. Start delays, end times, notices and culling come with
// the layout runtime.
//
// Main thread only.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkStatus.h"

class FnkTrunk : public _fnkBase {
 public:
  // What a branch call asked, in call order.
  struct BranchCall {
    enum Kind { START, SLEEP } kind;
    s32 id;
    u32 restart;  // StartBranch's second argument; 0 for SLEEP
    bool operator==(const BranchCall&) const = default;
  };

  // An idle trunk: identity matrix, colour 1.0, time base and step timeBase.
  explicit FnkTrunk(float timeBase);
  ~FnkTrunk() override = default;

  // 1 started; 0 for a null instance or a trunk started before.
  s32 Start(FnkDataInst* instance, u32 trunkIndex, QvObject3D* coordinateObject = nullptr,
            FnkMomServer* moduleServer = nullptr, FnkLightServer* lightServer = nullptr);
  // 1 when the trunk had been started (its time goes back to 0), else 0.
  s32 Restart();

  void ServerExec(float dt);
  void ServerDraw() {}
  void ServerPostExec() {}

  // Recorded (see above); 1 for a started trunk, else 0.
  virtual s32 StartBranch(s32 id, u32 restart);
  virtual s32 SleepBranch(s32 id);

  float getElapsedTime() const { return _elapsedTime; }
  u32 getTrunkIndex() const { return _trunkIndex; }
  const std::vector<BranchCall>& branchCalls() const { return _branchCalls; }

  _fnkTrunkStatus _status;

 private:
  bool started() const { return (flags & FLAG_STARTED) != 0; }

  u32 _trunkIndex = 0;
  float _elapsedTime = 0.0f;
  std::vector<BranchCall> _branchCalls;
};
