#include "game/layout/Fenwirth.h"

// The bank manager's vertex formats come before the render headers' GL ones.
#include "game/shell/BankManager.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

#include "base/platform/Platform.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/Shader.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/FloatCheck.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/math/ZvMatrix.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

vrbFenwirth* g_pFenwirth = nullptr;
bool g_bfn_debinfo = false;
s32 g_enemy_dead_num = 0;

namespace {

// The message hook of the notice test layout: it only gives a debugger
// somewhere to stop.
void debug_qorn_callbackTest(u32 /*kind*/, float /*time*/, s32 /*value1*/, s32 /*value2*/) {}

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

// Slightly more than 1/255, so that a channel of 255 reaches the trunk as
// 1.0000002: the layouts' colour modules were tuned with it.
constexpr float kColorScale = 0.0039215698f;

// A row-major 4x4 matrix with the translation in the last column.
struct Placement {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  void translate(const _sVector3d& p) {
    m[3] = p.x;
    m[7] = p.y;
    m[11] = p.z;
  }
  void rotation(const float r[3][3]) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m[i * 4 + j] = r[i][j];
    }
  }
};

// Turns the layout's +Z axis onto d with its X axis kept horizontal; a zero
// direction leaves the rotation alone.
void lookAlong(Placement& out, const _sVector3d& d) {
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return;
  const float yaw = std::atan2(d.x, d.z);
  const float pitch = std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z));
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  const float r[3][3] = {{cy, sy * sp, sy * cp}, {0.0f, cp, -sp}, {-sy, cy * sp, cy * cp}};
  out.rotation(r);
}

// Ry(a.y) * Rx(a.x) * Rz(a.z), radians.
void euler(Placement& out, const _sVector3d& a) {
  const float cx = std::cos(a.x), sx = std::sin(a.x);
  const float cy = std::cos(a.y), sy = std::sin(a.y);
  const float cz = std::cos(a.z), sz = std::sin(a.z);
  // Ry * Rx, then times Rz.
  const float yx[3][3] = {{cy, sy * sx, sy * cx}, {0.0f, cx, -sx}, {-sy, cy * sx, cy * cx}};
  float r[3][3];
  for (int i = 0; i < 3; ++i) {
    r[i][0] = yx[i][0] * cz + yx[i][1] * sz;
    r[i][1] = -yx[i][0] * sz + yx[i][1] * cz;
    r[i][2] = yx[i][2];
  }
  out.rotation(r);
}

// The followed 3x4 matrix with the bottom row (0, 0, 0, 1).
void copyFollowed(float* dst, const ov::_sSerial::_sMatrix34& src) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) dst[i * 4 + j] = src.m[i][j];
  }
  dst[12] = dst[13] = dst[14] = 0.0f;
  dst[15] = 1.0f;
}

// The name of the first NaN component of v ("x", "y" or "z"), or null.
const char* nanComponent(const _sVector3d& v) {
  if (FloatValueIsNaN(v.x)) return "x";
  if (FloatValueIsNaN(v.y)) return "y";
  if (FloatValueIsNaN(v.z)) return "z";
  return nullptr;
}

// A slot that stops while the game pauses, during such a pause.
bool paused(const vrbFenwirth::SSlot& slot, bool debugPaused) {
  return debugPaused || (slot.bPausable && (g_bContinuePause || g_bStageScorePause));
}

}  // namespace

vrbFenwirth::vrbFenwirth() { init(); }

vrbFenwirth::~vrbFenwirth() { finish(); }

void vrbFenwirth::init() {
  initText();
  if (m_pScene == nullptr) {
    m_pScene = new vrbFNScene;
    g_pFNScene = m_pScene;
  }
  g_testfn_id = 0;
  g_testfn_mode = 1;
  g_fn_menu = false;
  loadHitEffectData();
  for (int i = 0; i < kSlotNum; ++i) {
    SSlot& slot = m_slot[i];
    // A table started again frees what it runs rather than losing it.
    if (slot.pTrunk != nullptr) freeSlot(slot);
    FnkTrunk* storage = slot.pTrunk;
    if (storage == nullptr) storage = static_cast<FnkTrunk*>(vud::Platform::raw_malloc(sizeof(FnkTrunk)));
    slot = kFreeSlot;
    slot.pTrunk = storage;
    g_fn_count[i] = 0;
    g_fn_disp[i] = true;
  }
  m_bStorage = true;
  copyProjection();
}

void vrbFenwirth::copyProjection() {
  if (g_pSceneManager == nullptr || g_pShader == nullptr) return;
  const ov::_sSceneManager* layer = g_pSceneManager->m_pSceneManager[VRBSceneManager::kLayer2D];
  const ov::_sCamera* camera = layer != nullptr ? layer->getAttachedCamera() : nullptr;
  if (camera != nullptr) g_pShader->m_mtxSaved2DProjection = camera->mtxProj;
}

void vrbFenwirth::updateRuntime() {
  VudFenwirthSystem* runtime = VudFenwirthSystem::_pInstance;
  if (runtime == nullptr) return;
  runtime->update();
  // The layout layer's environment draws through whatever camera the
  // layer has this frame. So does the main scene layer's, where the story
  // scenes and the game's effects are drawn, with one exception: while the
  // scene player holds a scene it works through the scene camera, even in
  // the scene's first frame, when the layer still has the camera it had
  // before (the request for the scene camera lands after that frame's
  // cameras are attached). A scene's camera kinds then move the scene
  // camera alone: never the game camera, nor the camera the screen passes
  // share, which nothing would put back. A camera that owns its engine
  // camera (a layout's camera resource) keeps it.
  if (g_pAcpMain == nullptr) return;
  const acpCameraManager* cameras = acpCameraManager::getMain();
  ov::_sCamera* scene = cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_SCENE) : nullptr;
  const bool sceneHeld = g_pFNScene != nullptr && g_pFNScene->m_iState != vrbFNScene::kStateIdle;
  for (ov::_sSceneManager* layer : {g_pAcpMain->m_pSceneManager1, g_pAcpMain->m_pSceneManager8}) {
    QvEnv* env = layer != nullptr ? QvEnv::get(layer->ulNumber) : nullptr;
    if (env == nullptr || env->_pCurrentCamera == nullptr || env->_pCurrentCamera->_bOwnsCamera) continue;
    const bool main = layer == g_pAcpMain->m_pSceneManager8;
    env->_pCurrentCamera->_pCamera = main && sceneHeld && scene != nullptr ? scene : layer->getAttachedCamera();
  }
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
  // A delayed free meant for the layout that ran here goes with it: the
  // slot's next layout (a layout that ended on its own before the delay,
  // and a screen that took its number) is not its to free.
  const int index = static_cast<int>(&slot - m_slot);
  m_requests.remove_if([index](const SRequest& r) { return r.iType == kRequestFree && r.iSlot == index; });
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
  if (!g_fn_menu) {
    delFNDatabaseMenu(nullptr);
    checkFNDatabase();
    g_fn_menu = true;
  }
  g_dbgConsole.errPrintf("too much Fenwirth\n");
  for (int i = 0; i < kSlotNum; ++i) {
    const SSlot& s = m_slot[i];
    if (s.iState == STATE_RUNNING && s.eMoveType == MOVE_POS_DIR && s.iDrawGroup == 0) {
      if (found >= 0) m_slot[found].iState = STATE_FREE;
      del(i);
      return i;
    }
  }
  // Nothing to evict: the reserve slot taken above goes back, or it would
  // stay reserved for ever.
  if (found >= 0) m_slot[found].iState = STATE_FREE;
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
  if (std::strncmp(dataName(dataNo), "qorn:qorn/test/simpleNotice.fnr", 32) == 0) {
    trunk->SetMessageCallBack(debug_qorn_callbackTest);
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
  if (!m_bStorage) return kNoSlot;  // finished: no trunk can be built
  const int slot = getNo();
  if (slot < 0) return slot;  // no slot: nothing to start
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

int vrbFenwirth::set(int dataNo, _sVector3d* pos) {
  return start(dataNo, MOVE_POS_DIR, 0, [&](SSlot& s) {
    s.pPos = pos;
    s.pDir = pos;
    s.fScale = 1.0f;
  });
}

int vrbFenwirth::set(int dataNo, _sVector3d* pos, _sVector3d* dir, float* /*scale*/, MOVE_TYPE moveType,
                     int trunkNo) {
  return set(dataNo, pos, dir, moveType, trunkNo);
}

int vrbFenwirth::set(int dataNo, const _sVector3d& pos, _sVector3d* dir, MOVE_TYPE moveType, int trunkNo) {
  return start(dataNo, moveType, trunkNo, [&](SSlot& s) {
    s.vPos = pos;
    s.pDir = dir;
    s.fScale = 1.0f;
  });
}

int vrbFenwirth::set(int dataNo, const _sVector3d& pos, const _sVector3d& dir, const float* scale,
                     MOVE_TYPE moveType, int trunkNo) {
  return start(dataNo, moveType, trunkNo, [&](SSlot& s) {
    s.vPos = pos;
    s.vDir = dir;
    s.fScale = scale != nullptr ? *scale : 1.0f;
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

int vrbFenwirth::startBranch(int dataNo, int branch) {
  if (dataNo < 0) return dataNo;
  if (!m_bStorage) return kNoSlot;
  const int slot = getNo();
  if (slot < 0) return slot;
  makeTrunk(slot, dataNo, MOVE_NONE, 0);
  SSlot& s = m_slot[slot];
  if (s.iState == STATE_RUNNING) s.pTrunk->StartBranch(branch, 1);
  s.fScale = 1.0f;
  s.bKeep = false;
  return slot;
}

void vrbFenwirth::setMasterMatrix(int slot, const ov::_sSerial::_sMatrix44& matrix) {
  if (!hasTrunk(slot)) return;
  ZvMatrix m;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) m.m[i * 4 + j] = matrix.m[i][j];
  }
  ZvMatrixCopy(&m_slot[slot].pTrunk->_status._coordinate, &m);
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

void vrbFenwirth::effectDispON() {
  for (SSlot& s : m_slot) {
    if ((s.iState == STATE_RUNNING || s.iState == STATE_ENDED) && s.iDrawGroup == 0) s.bVisible = true;
  }
}

void vrbFenwirth::effectDispOFF() {
  for (SSlot& s : m_slot) {
    if ((s.iState == STATE_RUNNING || s.iState == STATE_ENDED) && s.iDrawGroup == 0) s.bVisible = false;
  }
}

int vrbFenwirth::getDataNo(const char* name, int mode) {
  return g_pBankManager != nullptr ? g_pBankManager->getFNDataNo(name, mode) : -1;
}

int vrbFenwirth::getNowTime(int slot) const {
  if (!hasTrunk(slot)) return 0;
  return static_cast<int>(m_slot[slot].pTrunk->getElapsedTime());
}

int vrbFenwirth::getEndTime(int slot) const {
  if (!hasTrunk(slot)) return 0;
  FnkDataInst* instance = m_slot[slot].pTrunk->_status._pDataInst;
  if (instance == nullptr || instance->SetCurrentTrunkData(static_cast<u32>(m_slot[slot].iTrunkNo)) == 0) return 0;
  const _fndTrunkControl* control = instance->getCurrentTrunk();
  return control != nullptr ? static_cast<int>(control->endTime) : 0;
}

void vrbFenwirth::exec() {
  g_enemy_dead_num = 0;
  updateRuntime();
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
      if (!placeTrunk(i)) continue;
      if (!paused(s, debugPaused) && s.eMoveType != MOVE_OWNER) s.pTrunk->ServerExec(s.fSpeed);
    }
  }
  execRequest();
}

bool vrbFenwirth::placeTrunk(int slot) {
  SSlot& s = m_slot[slot];
  const MOVE_TYPE type = s.eMoveType;
  if (type == MOVE_NONE || type == MOVE_OWNER || type == MOVE_SCENE || type > MOVE_SCENE) return true;
  float* coordinate = s.pTrunk->_status._coordinate.m;
  if (type == MOVE_MATRIX) {
    if (s.pMatrix != nullptr) copyFollowed(coordinate, *s.pMatrix);
    return true;
  }
  const bool followPos = type == MOVE_PPOS_DIR || type == MOVE_PPOS_PDIR;
  const bool followDir = type == MOVE_POS_PDIR || type == MOVE_PPOS_PDIR;
  // A game effect stuck to something that went away (zero) or went wrong
  // (NaN) ends rather than showing at the origin or nowhere.
  if (followPos && s.iDrawGroup == 0 && s.pPos != nullptr) {
    const _sVector3d& p = *s.pPos;
    if (p.x == 0.0f && p.y == 0.0f && p.z == 0.0f) {
      del(slot);
      return false;
    }
    if (const char* c = nanComponent(p)) {
      g_dbgConsole.errPrintf("pVec0->%s = nan; type = %d; type2 = %d\n", c, s.iDataNo, s.iTrunkNo);
      del(slot);
      return false;
    }
    if (type == MOVE_PPOS_PDIR && s.pDir != nullptr) {
      if (const char* d = nanComponent(*s.pDir)) {
        g_dbgConsole.errPrintf("pVec1->%s = nan; type = %d; type2 = %d\n", d, s.iDataNo, s.iTrunkNo);
        del(slot);
        return false;
      }
    }
  }

  Placement m;
  if (type == MOVE_EULER) {
    euler(m, s.vDir);
    m.translate(s.vPos);
  } else {
    const _sVector3d* pos = followPos ? s.pPos : &s.vPos;
    const _sVector3d* dir = followDir ? s.pDir : &s.vDir;
    // A missing followed vector leaves the identity.
    if (pos != nullptr && dir != nullptr) {
      lookAlong(m, *dir);
      m.translate(*pos);
    }
  }
  if (s.fScale != 1.0f) {
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) m.m[i * 4 + j] *= s.fScale;
    }
    for (int j = 12; j < 15; ++j) m.m[j] *= s.fScale;
  }
  _fnkTrunkStatus& status = s.pTrunk->_status;
  status._colorOverride = 1;
  status._colorR = s.color[2] * kColorScale;
  status._colorG = s.color[1] * kColorScale;
  status._colorB = s.color[0] * kColorScale;
  status._colorA = s.color[3] * kColorScale;
  if (s.pMatrix != nullptr) {
    copyFollowed(coordinate, *s.pMatrix);
  } else {
    for (int i = 0; i < 16; ++i) coordinate[i] = m.m[i];
  }
  return true;
}

void vrbFenwirth::addRequest(const SRequest& request) { m_requests.push_back(request); }

void vrbFenwirth::doRequest(const SRequest& request) {
  if (request.iType == kRequestFree) del(request.iSlot);
  if (request.iType == kRequestShowDialogue) setDialogueVisible(true);
}

void vrbFenwirth::execRequest() {
  // The due requests are taken off first: carrying one out may drop others.
  std::vector<SRequest> due;
  for (auto it = m_requests.begin(); it != m_requests.end();) {
    if (--it->iDelay > 0) {
      ++it;
      continue;
    }
    due.push_back(*it);
    it = m_requests.erase(it);
  }
  for (const SRequest& request : due) doRequest(request);
}

void vrbFenwirth::finishRequest() {
  while (!m_requests.empty()) {
    const SRequest request = m_requests.front();
    m_requests.pop_front();
    doRequest(request);
  }
}

void vrbFenwirth::draw() {
  VudFenwirthSystem* runtime = VudFenwirthSystem::_pInstance;
  if (runtime != nullptr) runtime->preTrunkDraw();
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
  if (VudFenwirthSystem::_pInstance != nullptr) VudFenwirthSystem::_pInstance->postTrunkDraw();
}
