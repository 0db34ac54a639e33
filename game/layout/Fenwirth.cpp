#include "game/layout/Fenwirth.h"

#include <initializer_list>
#include <new>

#include "base/platform/Platform.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "layout/kernel/FnkTrunk.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

vrbFenwirth* g_pFenwirth = nullptr;
bool g_bfn_debinfo = false;

namespace {

const vrbFenwirth::SSlot kFreeSlot = {.pTrunk = nullptr,
                                      .iState = vrbFenwirth::STATE_FREE,
                                      .eMoveType = vrbFenwirth::MOVE_NONE,
                                      .iDataNo = 0,
                                      .iTrunkNo = 0,
                                      .iDrawGroup = 1,
                                      .bOwnerCheck = false,
                                      .ulOwnerId = 0,
                                      .pPos = nullptr,
                                      .pDir = nullptr,
                                      .vPos = {0, 0, 0},
                                      .vDir = {0, 0, 0},
                                      .pMatrix = nullptr,
                                      .fScale = 1.0f,
                                      .color = {255, 255, 255, 255},
                                      .fSpeed = 1.0f,
                                      .bPausable = true,
                                      .bVisible = true,
                                      .bKeep = false};

// Move types whose slot follows something its owner keeps alive.
bool follows(vrbFenwirth::MOVE_TYPE type) {
  return type == vrbFenwirth::MOVE_POS_PDIR || type == vrbFenwirth::MOVE_PPOS_DIR ||
         type == vrbFenwirth::MOVE_PPOS_PDIR || type == vrbFenwirth::MOVE_MATRIX;
}

// The name the bank manager keeps for a data number, for the debug prints.
const char* dataName(int dataNo) {
  if (g_pBankManager == nullptr || dataNo < 0 || dataNo >= vrbBankManager::kSlotNum) return "";
  return g_pBankManager->getLayoutResourceSlot(dataNo).name;
}

// A slot that stops while the game pauses, during such a pause.
bool paused(const vrbFenwirth::SSlot& slot, bool debugPaused) {
  return debugPaused || (slot.bPausable && (g_bContinuePause || g_bStageScorePause));
}

}  // namespace

vrbFenwirth::vrbFenwirth() { init(); }

vrbFenwirth::~vrbFenwirth() { finish(); }

void vrbFenwirth::init() {
  if (m_pScene == nullptr) {
    m_pScene = new vrbFNScene;
    g_pFNScene = m_pScene;
  }
  for (SSlot& slot : m_slot) {
    FnkTrunk* storage = slot.pTrunk;
    if (storage == nullptr) storage = static_cast<FnkTrunk*>(vud::Platform::raw_malloc(sizeof(FnkTrunk)));
    slot = kFreeSlot;
    slot.pTrunk = storage;
  }
  m_bStorage = true;
  loadHitEffectData();
  initText();
}

void vrbFenwirth::finish() {
  finishRequest();
  if (m_pScene != nullptr) {
    if (g_pFNScene == m_pScene) g_pFNScene = nullptr;
    delete m_pScene;
    m_pScene = nullptr;
  }
  for (int i = 0; i < kSlotNum; ++i) del(i);
  for (SSlot& slot : m_slot) {
    vud::Platform::raw_free(slot.pTrunk);
    slot.pTrunk = nullptr;
    slot.iState = STATE_FREE;
  }
  m_bStorage = false;
}

bool vrbFenwirth::hasTrunk(int slot) const {
  return slot >= 0 && slot < kSlotNum && m_slot[slot].pTrunk != nullptr &&
         (m_slot[slot].iState == STATE_RUNNING || m_slot[slot].iState == STATE_ENDED);
}

void vrbFenwirth::freeSlot(SSlot& slot) {
  if ((slot.iState == STATE_RUNNING || slot.iState == STATE_ENDED) && slot.pTrunk != nullptr) slot.pTrunk->~FnkTrunk();
  FnkTrunk* storage = slot.pTrunk;
  slot = kFreeSlot;
  slot.pTrunk = storage;
}

int vrbFenwirth::getNo() {
  int found = -1;
  for (int i = 0; i < kSlotNum; ++i) {
    if (m_slot[i].iState == STATE_FREE) {
      m_slot[i].iState = STATE_RESERVED;
      found = i;
      break;
    }
  }
  if (found >= 0 && found < kReserveFirst) return found;
  g_dbgConsole.errPrintf("too much Fenwirth\n");
  for (int i = 0; i < kSlotNum; ++i) {
    const SSlot& s = m_slot[i];
    if (s.iState == STATE_RUNNING && s.eMoveType == MOVE_POS_DIR && s.iDrawGroup == 0) {
      if (found >= 0) m_slot[found].iState = STATE_FREE;
      del(i);
      return i;
    }
  }
  // The reserve slot taken above, if any, stays reserved.
  return kNoSlot;
}

void vrbFenwirth::makeTrunk(int slot, int dataNo, int moveType, int trunkNo) {
  if (slot < 0 || slot >= kSlotNum || !m_bStorage) return;
  SSlot& s = m_slot[slot];
  if (s.pTrunk == nullptr) return;  // its storage could not be had
  // A slot started twice drops its old trunk first, so none is overwritten
  // alive.
  if (s.iState == STATE_RUNNING || s.iState == STATE_ENDED) s.pTrunk->~FnkTrunk();
  FnkTrunk* trunk = new (s.pTrunk) FnkTrunk(1.0f);
  FnkDataInst* instance = nullptr;
  if (g_pBankManager != nullptr && dataNo >= 0 && dataNo < vrbBankManager::kSlotNum) {
    instance = g_pBankManager->getLayoutResourceSlot(dataNo).pInstance;
  }
  trunk->Start(instance, static_cast<u32>(trunkNo));
  s.eMoveType = static_cast<MOVE_TYPE>(moveType);
  s.iDataNo = dataNo;
  s.iTrunkNo = trunkNo;
  s.iState = STATE_RUNNING;
  s.bOwnerCheck = false;
  s.bVisible = true;
  s.bPausable = true;
  for (u8& channel : s.color) channel = 255;
  s.fSpeed = 1.0f;
  s.iDrawGroup = 1;
  if (g_bfn_debinfo) g_dbgConsole.printf("MAKE ID:[%d] TYPE:[%s][%d]\n", slot, dataName(dataNo), trunkNo);
}

template <typename Place>
int vrbFenwirth::start(int dataNo, MOVE_TYPE moveType, int trunkNo, Place place) {
  if (dataNo < 0) return dataNo;
  const int slot = getNo();
  // No slot: nothing to start (the slot number is past the table).
  if (slot == kNoSlot) return slot;
  place(m_slot[slot]);
  makeTrunk(slot, dataNo, moveType, trunkNo);
  return slot;
}

int vrbFenwirth::set(int dataNo) { return set(dataNo, MOVE_NONE, 0); }

int vrbFenwirth::set(int dataNo, MOVE_TYPE moveType, int trunkNo) {
  return start(dataNo, moveType, trunkNo, [](SSlot& s) { s.fScale = 1.0f; });
}

int vrbFenwirth::set(int dataNo, _sVector3d* pos, _sVector3d* dir, MOVE_TYPE moveType, int trunkNo) {
  return start(dataNo, moveType, trunkNo, [&](SSlot& s) {
    s.pPos = pos;
    s.pDir = dir;
    s.fScale = 1.0f;
  });
}

int vrbFenwirth::set(int dataNo, _sVector3d* pos, const _sVector3d& dir, MOVE_TYPE moveType, int trunkNo) {
  return start(dataNo, moveType, trunkNo, [&](SSlot& s) {
    s.pPos = pos;
    s.vDir = dir;
    s.fScale = 1.0f;
  });
}

int vrbFenwirth::set(int dataNo, const _sVector3d& pos, const _sVector3d& dir, MOVE_TYPE moveType, int trunkNo) {
  return start(dataNo, moveType, trunkNo, [&](SSlot& s) {
    s.vPos = pos;
    s.vDir = dir;
    s.fScale = 1.0f;
  });
}

int vrbFenwirth::set(int dataNo, _sMatrix34* matrix, bool keep) {
  return start(dataNo, MOVE_MATRIX, 0, [&](SSlot& s) {
    s.pMatrix = matrix;
    s.bKeep = keep;
  });
}

void vrbFenwirth::setOwner(int slot, u32 ownerId) {
  if (slot < 0 || slot >= kSlotNum) return;
  m_slot[slot].bOwnerCheck = true;
  m_slot[slot].ulOwnerId = ownerId;
}

void vrbFenwirth::del(int slot) {
  if (slot < 0 || slot >= kSlotNum) return;
  SSlot& s = m_slot[slot];
  if (g_bfn_debinfo && (s.iState == STATE_RUNNING || s.iState == STATE_ENDED)) {
    g_dbgConsole.errPrintf("DEL ID:[%d] TYPE:[%s][%d]\n", slot, dataName(s.iDataNo), s.iTrunkNo);
  }
  freeSlot(s);
}

void vrbFenwirth::effectDelete() {
  for (int i = 0; i < kSlotNum; ++i) {
    if ((m_slot[i].iState == STATE_RUNNING || m_slot[i].iState == STATE_ENDED) && m_slot[i].iDrawGroup == 0) del(i);
  }
}

int vrbFenwirth::getDataNo(const char* name, int mode) {
  return g_pBankManager != nullptr ? g_pBankManager->getFNDataNo(name, mode) : -1;
}

int vrbFenwirth::getNowTime(int slot) const {
  if (!hasTrunk(slot)) return 0;
  return static_cast<int>(m_slot[slot].pTrunk->getElapsedTime());
}

void vrbFenwirth::exec() {
  if (m_pScene != nullptr) m_pScene->exec();
  const bool debugPaused = g_ctxDebug.isUpdatePaused();
  for (int i = 0; i < kSlotNum; ++i) {
    SSlot& s = m_slot[i];
    if (s.iState == STATE_ENDED) {
      if (s.eMoveType == MOVE_SCENE || s.bKeep) continue;
      if (g_bfn_debinfo) g_dbgConsole.errPrintf("DEL_A ID:[%d] TYPE:[%s][%d]\n", i, dataName(s.iDataNo), s.iTrunkNo);
      freeSlot(s);
    } else if (s.iState == STATE_RUNNING) {
      if (s.bOwnerCheck && follows(s.eMoveType) && ov::_sIdManager::get(s.ulOwnerId) == nullptr) {
        del(i);
        continue;
      }
      placeTrunk(s);
      if (!paused(s, debugPaused) && s.eMoveType != MOVE_OWNER) s.pTrunk->ServerExec(s.fSpeed);
    }
  }
  execRequest();
}

void vrbFenwirth::placeTrunk(SSlot& s) {
  if (s.eMoveType < MOVE_POS_DIR || s.eMoveType > MOVE_PPOS_PDIR || s.pTrunk == nullptr) return;
  const bool followPos = s.eMoveType == MOVE_PPOS_DIR || s.eMoveType == MOVE_PPOS_PDIR;
  const _sVector3d& pos = followPos && s.pPos != nullptr ? *s.pPos : s.vPos;
  float* m = s.pTrunk->_status._coordinate.m;
  m[3] = pos.x;
  m[7] = pos.y;
  m[11] = pos.z;
}

void vrbFenwirth::addRequest(const SRequest& request) { m_requests.push_back(request); }

void vrbFenwirth::doRequest(const SRequest& request) {
  if (request.iType == kRequestFree) del(request.iSlot);
}

void vrbFenwirth::execRequest() {
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (--it->iDelay > 0) {
      ++it;
      continue;
    }
    const SRequest request = *it;
    it = m_requests.erase(it);
    doRequest(request);
  }
}

void vrbFenwirth::finishRequest() {
  while (!m_requests.empty()) {
    const SRequest request = m_requests.front();
    m_requests.pop_front();
    doRequest(request);
  }
}

void vrbFenwirth::draw() {
  const bool debugPaused = g_ctxDebug.isUpdatePaused();
  for (int group : {1, 0}) {
    for (SSlot& s : m_slot) {
      if (s.iState != STATE_RUNNING || s.iDrawGroup != group) continue;
      if (s.bVisible) s.pTrunk->ServerDraw();
      if (!paused(s, debugPaused)) s.pTrunk->ServerPostExec();
      if ((s.pTrunk->flags & FnkTrunk::FLAG_ENDED) != 0) s.iState = STATE_ENDED;
    }
  }
  if (m_pScene != nullptr) {
    if (!(debugPaused || g_bContinuePause)) m_pScene->postexec();
    m_pScene->putmodel();
  }
}
