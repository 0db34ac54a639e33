/*
 * Steps one trunk of a layout through its frames and owns the branches it plays. Start builds two
 * tables indexed by branch record: branch pointers, where null means absent, and pending chain
 * targets. In each frame ServerExec first settles ended branches through chainStep and then runs
 * the existing ones; ServerDraw and ServerPostExec follow, using the culling marks and the step it
 * stored. The data instance holds one current trunk and one current branch, so selectTrunk has to
 * succeed before selectBranch is used. _end releases both tables and sets the count to zero.
 */
#include "layout/kernel/FnkTrunk.h"

#include <new>

#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkCameraQuery.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkLightServer.h"
#include "layout/render/QvEnv.h"

namespace {

constexpr u32 kKindCamera = 5;

}  // namespace

FnkTrunk::FnkTrunk(float timeBase) {
  ZvMatrixInit(&_status._coordinate);
  _status._timeBase = timeBase;
  _status._frameStep = timeBase;
}

FnkTrunk::~FnkTrunk() { _end(); }

bool FnkTrunk::selectTrunk() const {
  // False until Start has stored an instance. selectBranch uses the instance without a null test,
  // so this has to pass first.
  return _status._pDataInst != nullptr && _status._pDataInst->SetCurrentTrunkData(_trunkIndex) != 0;
}

const _fndBranchControl* FnkTrunk::selectBranch(u32 b) const {
  // Moves the instance's branch cursor as a side effect, so a loop has to select again for each
  // branch it works on.
  if (_status._pDataInst->SetCurrentBranchData(b) == 0) return nullptr;
  return _status._pDataInst->getCurrentBranch();
}

bool FnkTrunk::matches(u32 b, s32 id) const {
  // Selects b even for the wildcard id, because callers go on to call the branch and need its
  // record current.
  const _fndBranchControl* record = selectBranch(b);
  return record != nullptr && (id == -1 || record->id == id);
}

s32 FnkTrunk::Start(FnkDataInst* instance, u32 trunkIndex, QvObject3D* coordinateObject, FnkMomServer* moduleServer,
                    FnkLightServer* lightServer) {
  // An ended trunk is refused as well; Restart gets past this by clearing the flags first.
  if (instance == nullptr || (flags & (FLAG_STARTED | FLAG_RUNNING | FLAG_ENDED)) != 0) return 0;
  if (instance->SetCurrentTrunkData(trunkIndex) == 0 || instance->getCurrentTrunk() == nullptr) return 0;
  // Set ahead of the branches, so a callback fired from _newBranch below already sees an active
  // trunk.
  flags |= FLAG_STARTED;
  _trunkIndex = trunkIndex;
  _pControl = instance->getCurrentTrunk();
  _status._pDataInst = instance;
  _status._pCoordinateObject = coordinateObject;
  _status._pCoordinateSprite = nullptr;
  _status._debugMode = (_pControl->flags & RECORD_DEBUG) != 0 ? 1 : 0;
  _status._pMomServer = moduleServer != nullptr ? moduleServer : _fnkGetDefaultMomentumServer();
  _status._pLightServer = lightServer != nullptr ? lightServer : _fnkGetDefaultLightServer();
  _branchCount = _pControl->branchCount;
  // The trailing () clears the pointers to null, which is how an absent branch is marked. A trunk
  // without branches still gets one slot.
  _ppBranch = new (std::nothrow) _fnkBranch*[_branchCount == 0 ? 1 : _branchCount]();
  _pChain = new (std::nothrow) ChainEntry[_branchCount == 0 ? 1 : _branchCount];
  if (_ppBranch == nullptr || _pChain == nullptr) {
    delete[] _ppBranch;
    delete[] _pChain;
    _ppBranch = nullptr;
    _pChain = nullptr;
    // A zero count keeps the branch loops off the missing tables.
    _branchCount = 0;
    flags |= FLAG_FAILED;
    return 0;
  }
  for (u32 b = 0; b < _branchCount; ++b) {
    const _fndBranchControl* record = selectBranch(b);
    if (record != nullptr && (record->flags & _fnkBranch::RECORD_START) != 0) _newBranch(b, nullptr);
  }
  return 1;
}

s32 FnkTrunk::Restart() {
  if ((flags & (FLAG_STARTED | FLAG_RUNNING)) == 0) return 0;
  FnkDataInst* instance = _status._pDataInst;
  QvObject3D* object = _status._pCoordinateObject;
  FnkMomServer* modules = _status._pMomServer;
  FnkLightServer* lights = _status._pLightServer;
  _end();
  // Start refuses a trunk with any of its started, running or ended flags set, so they are cleared
  // once _end is through. _startTimer and _noticeCursor keep their values.
  flags = 0;
  _elapsedTime = 0.0f;
  Start(instance, _trunkIndex, object, modules, lights);
  return 1;
}

void FnkTrunk::_newBranch(u32 b, const ZvMatrix* matrix) {
  const _fndBranchControl* record = selectBranch(b);
  if (record == nullptr) return;
  // Fills the slot without freeing what it held, so callers empty it first. The constructor is
  // passed neither an index nor a record, so the selectBranch call above has to stay ahead of it.
  _ppBranch[b] = new (std::nothrow) _fnkBranch(&_status, _ppBranch, matrix);
  if (_status._pCallBack != nullptr && (record->flags & _fnkBranch::RECORD_NOTICE) != 0) {
    _status._pCallBack(FNK_MESSAGE_BRANCH, _elapsedTime, record->noticeValue1, record->noticeValue2);
  }
}

void FnkTrunk::deleteBranch(u32 b) {
  if (_ppBranch[b] == nullptr) return;
  // Makes the branch's own record current while it is destroyed.
  selectBranch(b);
  delete _ppBranch[b];
  _ppBranch[b] = nullptr;
}

void FnkTrunk::makeCurrentEnvironment() const {
  // A camera id outside the table uses entry 0.
  const u32 id = QvEnv::_cameraID2SceneManIDTable[_status._cameraId < QvEnv::kCameraIds ? _status._cameraId : 0];
  // Without that environment (a trunk stepped headless) the current one stays.
  if (QvEnv::get(id == 0 ? QvEnv::_defaultID : id) != nullptr) QvEnv::setCurrent(id);
}

// Ended branches hand their matrix to their chains' targets and come back by
// their repeat count; then every pending target is created again.
void FnkTrunk::chainStep() {
  // Targets are marked in this pass and created in the next. The matrix is copied into _pChain
  // before its branch is deleted, and a target named by several chains is created once.
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr || !branch->hasEnded()) continue;
    const _fndBranchControl* record = selectBranch(b);
    for (u32 c = 0; record != nullptr && c < record->chainCount; ++c) {
      const _fndBranchChain* chain = record->chains.get()[c].get();
      const u32 t = chain->targetBranch;
      if (t >= _branchCount) continue;
      ChainEntry& entry = _pChain[t];
      // Chain flag bit 0 asks for the target even while it exists. Without it an existing target
      // is left alone, unless another chain has already marked it.
      if (_ppBranch[t] == nullptr || (chain->flags & 0x1) != 0) entry.pending = 1;
      // The last chain naming a target decides about the matrix: one without flag bit 1 drops the
      // matrix an earlier chain gave, while the pending mark stays.
      entry.matrixPresent = 0;
      if (entry.pending != 0 && (chain->flags & 0x2) != 0) {
        entry.matrix = branch->_handOver;
        entry.matrixPresent = 1;
        if (chain->keepRotation == 0) ZvMatrixUnitRotate(&entry.matrix);
      }
    }
    // Read before deleteBranch frees the branch. With a count of 3 the next run gets 2 and the one
    // after it 1, which is not repeated: three runs in all. A negative count creates the branch
    // again and leaves the new one's count alone.
    const s32 repeat = branch->_status._repeat;
    deleteBranch(b);
    if (repeat < 0) {
      _newBranch(b, nullptr);
    } else if (repeat > 1) {
      _newBranch(b, nullptr);
      if (_ppBranch[b] != nullptr) _ppBranch[b]->_status._repeat = repeat - 1;
    }
  }
  for (u32 b = 0; b < _branchCount; ++b) {
    ChainEntry& entry = _pChain[b];
    if (entry.pending == 0) continue;
    // The target can exist here, because flag bit 0 forced it or the first pass repeated it. It
    // makes way for the one created with the chain's matrix.
    deleteBranch(b);
    _newBranch(b, entry.matrixPresent != 0 ? &entry.matrix : nullptr);
    entry.pending = 0;
  }
}

void FnkTrunk::ServerExec(float dt) {
  if (!active()) return;
  const float step = dt > 0.0f ? dt : 0.0f;  // NaN compares false
  if ((flags & FLAG_RUNNING) == 0) {
    // The timer is tested before the step is added. With a delay of 2 and steps of 1, two calls
    // only wait and the third one runs.
    if (!(_startTimer >= _pControl->startDelay)) {
      _startTimer += step;
      return;
    }
    flags |= FLAG_RUNNING;
  }
  makeCurrentEnvironment();
  if (!selectTrunk()) return;
  // Comes before the culling tests, so a trunk skipped below still replaces its ended branches.
  chainStep();
  _outsideSphere = 0;
  // Stored before the culling returns, so the elapsed time of a culled trunk still advances in
  // ServerPostExec.
  _status._frameStep = step;
  const u32 rf = _pControl->flags;
  if ((rf & (RECORD_SPHERE_SKIP_EXEC | RECORD_SPHERE_SKIP_DRAW)) != 0) {
    if (!_fnkInsideViewSphere(_status._coordinate, _pControl->radius)) _outsideSphere = 1;
    if ((rf & RECORD_SPHERE_SKIP_EXEC) != 0 && _outsideSphere != 0) return;
  }
  _beyondFar = 0;
  // A farDistance of 0 or less turns the far test off.
  if ((rf & (RECORD_FAR_SKIP_EXEC | RECORD_FAR_SKIP_DRAW)) != 0 && _pControl->farDistance > 0.0f) {
    if (_fnkCameraDistance2(_status._coordinate) > _pControl->farDistance) _beyondFar = 1;
    if ((rf & RECORD_FAR_SKIP_EXEC) != 0 && _beyondFar != 0) return;
  }
  for (u32 b = 0; b < _branchCount; ++b) {
    if (_ppBranch[b] == nullptr) continue;
    selectBranch(b);
    _ppBranch[b]->ServerExec();
  }
}

void FnkTrunk::ServerDraw() {
  if (!active() || (flags & FLAG_RUNNING) == 0 || !selectTrunk()) return;
  makeCurrentEnvironment();
  QvEnv* env = g_pEnv;
  // Placed before the skip test, so it is reached for a culled trunk too.
  if (env != nullptr) env->AddCallback();
  const u32 rf = _pControl->flags;
  if (((rf & RECORD_SPHERE_SKIP_DRAW) != 0 && _outsideSphere != 0) ||
      ((rf & RECORD_FAR_SKIP_DRAW) != 0 && _beyondFar != 0)) {
    return;
  }
  // The pushes come after the skip return, so each one meets its pop. env is a local copy, which
  // keeps push and pop on the same environment even if g_pEnv changes during the draw.
  const bool attribute = (rf & RECORD_PUSH_ATTRIBUTE) != 0 && env != nullptr;
  FnkLightServer* lights = (rf & RECORD_LIGHTS) != 0 ? _status._pLightServer : nullptr;
  if (attribute) env->PushAttribute();
  if (lights != nullptr) lights->Push();
  for (u32 b = 0; b < _branchCount; ++b) {
    if (_ppBranch[b] == nullptr) continue;
    selectBranch(b);
    _ppBranch[b]->ServerDraw();
  }
  // Popped in the reverse order of the pushes.
  if (lights != nullptr) lights->Pop();
  if (attribute) env->PopAttribute();
}

void FnkTrunk::ServerPostExec() {
  if (!active() || (flags & FLAG_RUNNING) == 0 || !selectTrunk()) return;
  for (u32 b = 0; b < _branchCount; ++b) {
    if (_ppBranch[b] == nullptr) continue;
    selectBranch(b);
    _ppBranch[b]->ServerPostExec();
  }
  // A zero step, such as the one setFrame leaves behind, neither moves the clock nor tests the end
  // time.
  if (_status._frameStep != 0.0f) {
    _elapsedTime += _status._frameStep;
    // A negative endTime means the trunk has no end time. With endTime 30, 29 elapsed and a step
    // of 1, the trunk ends here and a notice due at 30 is not sent.
    if (_pControl->endTime >= 0.0f && _elapsedTime >= _pControl->endTime) {
      _end();
      return;
    }
  }
  if (_status._pCallBack == nullptr) return;
  while (_noticeCursor < _pControl->noticeCount) {
    const _fndNotice* notice = _pControl->notices.get()[_noticeCursor].get();
    // Relies on the notices being in time order, as the first one not yet due stops the loop.
    // After a long step several can go out in one call.
    if (!(_elapsedTime >= notice->time)) break;
    ++_noticeCursor;  // before the call, so a callback that steps the trunk sees it reported
    _status._pCallBack(FNK_MESSAGE_NOTICE, _elapsedTime, notice->value1, notice->value2);
    // The callback may have removed itself or ended the trunk, so both are tested before the next
    // notice is read.
    if (_status._pCallBack == nullptr || !active()) break;
  }
}

void FnkTrunk::_end() {
  // The game may mark a trunk ended from outside: what it holds still goes.
  if ((flags & FLAG_ENDED) != 0 && _ppBranch == nullptr) return;
  flags |= FLAG_ENDED;
  // deleteBranch selects branch records, which needs this trunk to be the current one.
  if (_ppBranch != nullptr && selectTrunk()) {
    for (u32 b = 0; b < _branchCount; ++b) deleteBranch(b);
  }
  delete[] _ppBranch;
  delete[] _pChain;
  _ppBranch = nullptr;
  _pChain = nullptr;
  _branchCount = 0;
}

void FnkTrunk::initializeStatus(float time) {
  _status._colorOverride = 0;
  _status._colorR = _status._colorG = _status._colorB = _status._colorA = 1.0f;
  _startTimer = 0.0f;
  _elapsedTime = 0.0f;
  _noticeCursor = 0;
  _outsideSphere = 0;
  _beyondFar = 0;
  _hasRun = 0;
  if (_ppBranch == nullptr || !selectTrunk()) return;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr) continue;
    const _fndBranchControl* record = selectBranch(b);
    branch->initializeState(time);
    // A life of -1 means no limit. With a delay of 10 and a life of 30, times 5 and 40 clear the
    // started flag and time 20 leaves it.
    if (time < record->startDelay || (time > record->life && record->life != -1.0f)) branch->flags &= ~FLAG_STARTED;
  }
}

void FnkTrunk::setFrame(float time) {
  // Written as a negated comparison so that a NaN time is refused too.
  if (!active() || !(time >= _pControl->startDelay)) return;
  initializeStatus(time);
  // The whole time is given as a single step. initializeStatus has put the clock at 0, so for a
  // running trunk ServerPostExec brings it to the requested time.
  ServerExec(time);
  ServerPostExec();
  // The negative step counts as 0: the trunk executes once more without time passing, and
  // _frameStep stays 0, so a further ServerPostExec does not advance the clock.
  ServerExec(-1.0f);
}

void FnkTrunk::SetCoordinateObject(QvObject3D* object) {
  _status._pCoordinateObject = object;
  _status._pCoordinateSprite = nullptr;
}

void FnkTrunk::SetCoordinateSprite(_fnkSprite* sprite) {
  _status._pCoordinateSprite = sprite;
  _status._pCoordinateObject = nullptr;
}

s32 FnkTrunk::StartBranch(s32 id, u32 restart) {
  if (!active() || _ppBranch == nullptr || !selectTrunk()) return 0;
  s32 made = 0;
  for (u32 b = 0; b < _branchCount; ++b) {
    if (!matches(b, id)) continue;
    if (_ppBranch[b] != nullptr) {
      // Without restart an existing branch is kept and does not count as made.
      if (restart == 0) continue;
      deleteBranch(b);
    }
    _newBranch(b, nullptr);
    made = 1;
  }
  return made;
}

// Sets or clears `bits` of the matching existing branches' flag word (or
// local flags): 1 when one matched.
s32 FnkTrunk::setBranchBits(s32 id, u32 bits, bool set, bool local) {
  if (_ppBranch == nullptr || !selectTrunk()) return 0;
  s32 matched = 0;
  for (u32 b = 0; b < _branchCount; ++b) {
    if (!matches(b, id)) continue;
    // The creation permission answers for a record whose branch is absent.
    if (local) matched = 1;
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr) continue;
    u32& word = local ? branch->_localFlags : branch->flags;
    word = set ? word | bits : word & ~bits;
    matched = 1;
  }
  return matched;
}

s32 FnkTrunk::SleepBranch(s32 id) { return active() ? setBranchBits(id, FLAG_ASLEEP, true, false) : 0; }
s32 FnkTrunk::ResumeBranch(s32 id) { return active() ? setBranchBits(id, FLAG_ASLEEP, false, false) : 0; }
// Unlike sleeping and resuming, these two do not require an active trunk, only an existing branch
// table.
s32 FnkTrunk::StopCreation(s32 id) { return setBranchBits(id, _fnkBranch::LOCAL_CREATE, false, true); }
s32 FnkTrunk::ResumeCreation(s32 id) { return setBranchBits(id, _fnkBranch::LOCAL_CREATE, true, true); }

s32 FnkTrunk::FinishBranch(s32 id) {
  if (!active() || _ppBranch == nullptr || !selectTrunk()) return 0;
  s32 matched = 0;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr || !matches(b, id)) continue;
    matched = 1;
    bool camera = false;
    u32 steps = 0;
    // Looks through the leaves linked by _pNext in list 0, for at most as many steps as the branch
    // has leaf controls.
    for (_fnkLeaf* leaf = branch->leafList(0); leaf != nullptr && steps < branch->leafControlCount();
         leaf = leaf->_pNext, ++steps) {
      if (leaf->_pControl->kind == kKindCamera) camera = true;
    }
    if (!camera) branch->_endForBranchChain();
  }
  return matched;
}

s32 FnkTrunk::IsBranchRunning(s32 id) {
  if (!active() || _ppBranch == nullptr || !selectTrunk()) return 0;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr || branch->hasEnded()) continue;
    const _fndBranchControl* record = selectBranch(b);
    if (record == nullptr || record->id != id) continue;
    // A positive life in the record counts as running until the branch has ended, whatever its
    // leaves do.
    if (record->life > 0.0f) return 1;
    // A failed branch has no leaves: its record's life alone counts.
    if (branch->isFailed()) continue;
    if (branch->_isLeafsRunning() != 0) return 1;
    // A branch with no leaf running still counts while one of its leaf controls has not finished
    // its first generation.
    for (u32 i = 0; i < branch->leafControlCount(); ++i) {
      if (!branch->firstGenerationDone(i)) return 1;
    }
  }
  return 0;
}

void FnkTrunk::SetCurrentMomlistId(s32 id, u32 leafId, u32 listId) {
  // Done before the active() test, so the colour goes back to four times 1.0 even when no branch
  // is reached.
  if (g_pEnv != nullptr) {
    g_pEnv->_stackAttribute();
    g_pEnv->GetAttribute()->color = QvColorReal{};
  }
  if (!active() || _ppBranch == nullptr || !selectTrunk()) return;
  for (u32 b = 0; b < _branchCount; ++b) {
    if (_ppBranch[b] != nullptr && matches(b, id)) _ppBranch[b]->_setCurrentMomlistId(leafId, listId);
  }
}

void FnkTrunk::SetMomentumControlId(s32 id, s32 controlId, s32 value1, s32 value2) {
  if (!active() || _ppBranch == nullptr || !selectTrunk()) return;
  for (u32 b = 0; b < _branchCount; ++b) {
    if (_ppBranch[b] != nullptr && matches(b, id)) _ppBranch[b]->_setMomentumControlId(controlId, value1, value2);
  }
}

// A trunk counts as ended only after IsEnd has once seen its leaves running.
s32 FnkTrunk::IsEnd() {
  // With nothing left to examine, the answer is what earlier calls saw. _hasRun is set below and
  // cleared by initializeStatus.
  if (isFailed() || _ppBranch == nullptr || _branchCount == 0 || !selectTrunk()) return _hasRun;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr) continue;
    const _fndBranchControl* record = selectBranch(b);
    if (record == nullptr) continue;
    if (branch->hasEnded()) {
      // The chains of an ended branch are handled by the next chainStep, which may create new
      // branches, so the trunk is not over yet.
      if (record->chainCount != 0) return 0;
      continue;
    }
    // A failed branch has no leaves to run or wait for; its record's life
    // still holds the trunk.
    if (!branch->isFailed() && branch->_isLeafsRunning() != 0) {
      _hasRun = 1;
      return 0;
    }
    // Holds the trunk until the branch itself has ended, even between leaf generations.
    if (record->life > 0.0f) return 0;
    if (branch->isFailed()) continue;
    // Keeps a branch that has not yet finished its first leaves from being taken for one that is
    // over.
    for (u32 i = 0; i < branch->leafControlCount(); ++i) {
      if (!branch->firstGenerationDone(i)) return 0;
    }
  }
  return _hasRun;
}

bool FnkTrunk::IsEnableRunCounter() const {
  // False before Start, when there is no record to ask.
  return _pControl != nullptr && (_pControl->flags & RECORD_NO_RUN_COUNTER) == 0;
}

_fnkBranch* FnkTrunk::firstBranchOf(s32 id) {
  if (_ppBranch == nullptr || isFailed() || !selectTrunk()) return nullptr;
  for (u32 b = 0; b < _branchCount; ++b) {
    const _fndBranchControl* record = selectBranch(b);
    // The first record with the id decides: if its branch is absent the answer is null, even when
    // a later record shares the id.
    if (record != nullptr && record->id == id) return _ppBranch[b];
  }
  return nullptr;
}

QvObject3D* FnkTrunk::_getTopObjectPtr() const {
  const _fnkBranch* b = isFailed() ? nullptr : getBranch(0);
  return b != nullptr ? b->_getTopObjectPtr() : nullptr;
}
_fnkSprite* FnkTrunk::_getTopSpritePtr() const {
  const _fnkBranch* b = isFailed() ? nullptr : getBranch(0);
  return b != nullptr ? b->_getTopSpritePtr() : nullptr;
}
ZvMatrix* FnkTrunk::_getTopMatrixPtr() const {
  const _fnkBranch* b = isFailed() ? nullptr : getBranch(0);
  return b != nullptr ? b->_getTopMatrixPtr() : nullptr;
}
QvObject3D* FnkTrunk::_getObjectPtr(s32 id) {
  const _fnkBranch* b = firstBranchOf(id);
  return b != nullptr ? b->_getTopObjectPtr() : nullptr;
}
_fnkSprite* FnkTrunk::_getSpritePtr(s32 id) {
  const _fnkBranch* b = firstBranchOf(id);
  return b != nullptr ? b->_getTopSpritePtr() : nullptr;
}
ZvMatrix* FnkTrunk::_getMatrixPtr(s32 id) {
  const _fnkBranch* b = firstBranchOf(id);
  return b != nullptr ? b->_getTopMatrixPtr() : nullptr;
}

s32 FnkTrunk::ChangeCurrertModel(s32 branchId, s32 leafId, s8 index) {
  if (_status._pDataInst == nullptr) return 0;
  if (_ppBranch == nullptr || !selectTrunk()) return 1;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr || branch->record() == nullptr) continue;
    const _fndBranchControl* record = selectBranch(b);
    if (record == nullptr || record->id != branchId) continue;
    for (u32 i = 0; i < record->leafCount; ++i) {
      // The loops go on after a hit, so each matching leaf record in each matching branch is
      // changed.
      if (record->leaves.get()[i].get()->id == leafId) branch->_changeCurrertModel(static_cast<s32>(i), index);
    }
  }
  // 1 tells only that a data instance is set, not that a leaf was found.
  return 1;
}

s32 FnkTrunk::ChangeCurrertTexture(s32 branchId, s32 leafId, s32 index) {
  if (_status._pDataInst == nullptr) return 0;
  // The index is cut to a signed byte (300 selects 44); the branch ignores
  // what comes out negative.
  if (_ppBranch == nullptr || !selectTrunk()) return 1;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr || branch->record() == nullptr) continue;
    const _fndBranchControl* record = selectBranch(b);
    if (record == nullptr || record->id != branchId) continue;
    for (u32 i = 0; i < record->leafCount; ++i) {
      // The position i of the leaf record, not its id, is what the branch is given.
      if (record->leaves.get()[i].get()->id == leafId) {
        branch->_changeCurrertTexture(static_cast<s32>(i), static_cast<s8>(index));
      }
    }
  }
  return 1;
}

QvObject3D* FnkTrunk::searchQvObject3D(s32 branchId, s32 leafId) {
  if (_ppBranch == nullptr || isFailed() || !selectTrunk()) return nullptr;
  for (u32 b = 0; b < _branchCount; ++b) {
    _fnkBranch* branch = _ppBranch[b];
    if (branch == nullptr) continue;
    const _fndBranchControl* record = selectBranch(b);
    if (record == nullptr || record->id != branchId) continue;
    for (u32 i = 0; i < branch->leafControlCount(); ++i) {
      u32 steps = 0;
      // Follows _pNext and goes down to _pChild only from the last leaf of a chain, so children of
      // earlier leaves are not visited. The walk stops after leafCount leaves.
      for (_fnkLeaf* leaf = branch->leafList(i); leaf != nullptr && steps < record->leafCount; ++steps) {
        // The first leaf of the id answers, model or not (null then).
        if (leaf->_pControl->id == leafId) return leaf->_status._pObject;
        leaf = leaf->_pNext != nullptr ? leaf->_pNext : leaf->_pChild;
      }
    }
  }
  return nullptr;
}
