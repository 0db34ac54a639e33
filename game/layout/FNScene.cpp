#include "game/layout/FNScene.h"

#include "audio/frontend/vrb_sound.h"
#include "game/layout/Fenwirth.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/System.h"

vrbFNScene* g_pFNScene = nullptr;
bool g_fnscene_fake = false;
int g_iWakuID = -1;
bool vrbFNScene::s_bfollow_osq = true;

namespace {

// The layout of a scene and the trunk in it; null for no layout.
struct SceneLayout {
  const char* file;
  int trunk;
};

SceneLayout sceneLayout(int scene) {
  // Columns: first scene, last scene, layout file, trunk of the first scene
  // (the scenes after it take the following trunks).
  struct Range {
    int first, last;
    const char* file;
    int trunk;
  };
  static constexpr Range kRanges[] = {
      {0, 22, "scene/stage1/stage1.fnr", 0},   {23, 37, "scene/stage2/stage2.fnr", 0},
      {38, 38, "scene/stage2/stage2.fnr", 14}, {39, 46, "scene/stage3/stage3.fnr", 0},
      {47, 55, "scene/stage5/stage5.fnr", 0},  {56, 70, "scene/stage6/stage6.fnr", 0},
      {71, 71, "scene/stage6/stage6.fnr", 14}, {72, 72, "scene/stage6/stage6.fnr", 10},
      {73, 88, "scene/stage5/stage7.fnr", 0},  {89, 100, "scene/affinity/affinity.fnr", 0},
  };
  for (const Range& r : kRanges) {
    if (scene < r.first || scene > r.last) continue;
    const char* file = r.file;
    if (r.first == 89 && g_iScreenMode != 0) file = "scene/affinity/affinity43.fnr";
    return {file, r.trunk + scene - r.first};
  }
  return {nullptr, 0};
}

bool validScene(int scene) { return scene >= 0 && scene <= vrbFNScene::kLastScene; }

}  // namespace

void vrbFNScene::start(int scene, int queueLength) {
  g_standInLog.add(this, "vrbFNScene::start(%d, %d)", scene, queueLength);
  if (m_iState == kStateIdle && validScene(scene)) request(scene);
}

void vrbFNScene::add(int scene) {
  g_standInLog.add(this, "vrbFNScene::add(%d)", scene);
  if (m_iState == kStateIdle && validScene(scene)) request(scene);
}

void vrbFNScene::request(int scene) {
  m_bIdle = false;
  m_bSceneEnd = false;
  m_iState = kStateRequested;
  m_iSceneNo = scene;
  m_iSlot = -1;
  m_iTrunk = sceneLayout(scene).trunk;
}

void vrbFNScene::del() {
  // The scene's scripted directions end with it.
  new_DirectionStageEvent(-1);
  if (g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  toIdle();
}

void vrbFNScene::preexec() {
  if (m_iState == kStateRequested) startScene();
  // A slot that the table freed or handed to another layout no longer holds
  // the scene's trunk: it is not stepped, and the watch ends the scene.
  const bool running = slotRunsScene();
  if (m_iState == kStatePlaying && running) playScene();
  if (m_iSlot >= 0 && !running) {
    g_dbgConsole.errPrintf("************************ SCENE DELETE ***********************\n");
    del();
  }
}

bool vrbFNScene::slotRunsScene() const {
  if (m_iSlot < 0 || m_iSlot >= vrbFenwirth::kSlotNum || g_pFenwirth == nullptr) return false;
  const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[m_iSlot];
  const bool made = s.iState == vrbFenwirth::STATE_RUNNING || s.iState == vrbFenwirth::STATE_ENDED;
  return made && s.iDataNo == m_iDataNo && s.eMoveType == vrbFenwirth::MOVE_SCENE &&
         s.pTrunk != nullptr;
}

void vrbFNScene::startScene() {
  m_iSlot = -1;
  m_iStreamOffset = 0;
  m_szStreamName[0] = '\0';
  const SceneLayout layout = sceneLayout(m_iSceneNo);
  const int dataNo = g_pFenwirth != nullptr && layout.file != nullptr ? g_pFenwirth->getDataNo(layout.file, 0) : -1;
  if (dataNo >= 0) {
    const int slot = g_pFenwirth->getNo();
    // No slot to be had is a missing layout: the scene is dropped.
    if (slot >= 0 && slot < vrbFenwirth::kSlotNum) {
      vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
      s.vPos = {0.0f, 0.0f, 0.0f};
      s.vDir = {0.0f, 0.0f, 0.0f};
      s.fScale = 1.0f;
      g_pFenwirth->makeTrunk(slot, dataNo, vrbFenwirth::MOVE_SCENE, m_iTrunk);
      m_iSlot = slot;
      m_iDataNo = dataNo;
    }
  }
  if (m_iSlot < 0) {
    toIdle();
    return;
  }
  if (m_iSceneNo > 88) g_dbgConsole.printf("SCENE START %d\n", m_iSceneNo);
  m_iState = kStatePlaying;
  if (!g_bStageScorePause && !g_fnscene_fake) {
    const int event = getSceneDirection(m_iSceneNo);
    if (event != -1) new_DirectionStageEvent(event);
  }
}

void vrbFNScene::playScene() {
  m_iCatchUp = 0;
  if (m_szStreamName[0] != '\0' && m_iSceneNo <= 88) followStream();
  g_pFenwirth->m_slot[m_iSlot].pTrunk->ServerExec(0.0f);
}

void vrbFNScene::followStream() {
  FnkTrunk* trunk = g_pFenwirth->m_slot[m_iSlot].pTrunk;
  const int played = test_get_playtime(m_szStreamName, false);
  const int t = static_cast<int>(trunk->getElapsedTime());
  const int count = played - (t + m_iStreamOffset) - 1;
  m_iCatchUp = count > 0 ? count : 0;
  if (!s_bfollow_osq || g_bContinuePause) return;
  // The stand-in trunks have no end, so every catch-up step runs.
  for (int i = 0; i < m_iCatchUp; ++i) {
    trunk->ServerExec(trunk->_status._timeBase);
    trunk->ServerPostExec();
  }
  if (m_iCatchUp != 0) VrbDirectionManager::countupDirectionAll(static_cast<float>(m_iCatchUp) / 60.0f);
}

void vrbFNScene::toIdle() {
  m_bIdle = true;
  m_bSceneEnd = true;
  m_bSceneDisp = false;
  m_iState = kStateIdle;
  m_iSceneNo = -1;
  m_iSlot = -1;
}
