#include "layout/kernel/FnkTrunk.h"

FnkTrunk::FnkTrunk(float timeBase) {
  ZvMatrixInit(&_status._coordinate);
  _status._timeBase = timeBase;
  _status._frameStep = timeBase;
}

s32 FnkTrunk::Start(FnkDataInst* instance, u32 trunkIndex, QvObject3D* coordinateObject, FnkMomServer* moduleServer,
                    FnkLightServer* lightServer) {
  if (instance == nullptr || (flags & (FLAG_STARTED | FLAG_RUNNING | FLAG_ENDED)) != 0) return 0;
  flags |= FLAG_STARTED | FLAG_RUNNING;
  _trunkIndex = trunkIndex;
  _status._pDataInst = instance;
  _status._pCoordinateObject = coordinateObject;
  _status._pMomServer = moduleServer;
  _status._pLightServer = lightServer;
  return 1;
}

s32 FnkTrunk::Restart() {
  if (!started()) return 0;
  _elapsedTime = 0.0f;
  return 1;
}

void FnkTrunk::ServerExec(float dt) {
  if (!started()) return;
  const float step = dt > 0.0f ? dt : 0.0f;  // NaN compares false
  _status._frameStep = step;
  _elapsedTime += step;
}

s32 FnkTrunk::StartBranch(s32 id, u32 restart) {
  _branchCalls.push_back({BranchCall::START, id, restart});
  return started() ? 1 : 0;
}

s32 FnkTrunk::SleepBranch(s32 id) {
  _branchCalls.push_back({BranchCall::SLEEP, id, 0});
  return started() ? 1 : 0;
}
