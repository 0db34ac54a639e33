#include "game/layout/FNScene.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/layout/FNSceneAddParts.h"
#include "game/layout/FNSceneLocal.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Player.h"
#include "game/screens/AdvLoop.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/Shader.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/stage/Direction.h"
#include "game/stage/DirectionScript.h"
#include "game/stage/EventModule.h"
#include "anim/SceneObject.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/Tree.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkTrunk.h"
#include "platform/arcade/game/RideManagers.h"
#include "platform/arcade/game/System.h"

vrbFNScene* g_pFNScene = nullptr;
bool g_fnscene_fake = false;
int g_iWakuID = -1;
bool vrbFNScene::s_bfollow_osq = true;

namespace {

// The layout of a scene, the trunk in it and the layout kind (the stage
// whose scene layout it is, 4 the affinity results); null for no layout.
struct SceneLayout {
  const char* file;
  int trunk;
  int kind;
};

// The layout kind of a scene (column 0 of the scene table): 4 for the
// affinity results, 89 to 100.
constexpr int kKindAffinity = 4;
int sceneKind(int scene) { return scene >= 89 && scene <= vrbFNScene::kLastScene ? kKindAffinity : 0; }

// The branches a scene's layout runs besides those it starts by itself: the
// affinity results sleep branch 2; the two opening scenes show one of four
// decorations (branches 10 to 13) by the settings' display decoration.
void setUpBranches(FnkTrunk& trunk, int scene) {
  if (sceneKind(scene) == kKindAffinity) trunk.SleepBranch(2);
  // The attract opening's branches 1 and 2 (one per region) wait for the
  // attract loop's sequence to pass frame 999.
  if (scene == 0) {
    const bool shown = pAdvLoop != nullptr && pAdvLoop->m_iPreparationCount > 999;
    const bool region1 = acpSystem::getRegion() == 1;
    if (shown && region1) {
      trunk.StartBranch(1, 1);
    } else {
      trunk.SleepBranch(1);
    }
    if (shown && !region1) {
      trunk.StartBranch(2, 1);
    } else {
      trunk.SleepBranch(2);
    }
  }
  if (scene == 1 || scene == 2) {
    const int deco = getDispDeco();
    const int shown = deco >= 1 && deco <= 3 ? 10 + deco : 10;
    for (int branch = 10; branch <= 13; ++branch) {
      if (branch == shown) {
        trunk.StartBranch(branch, 1);
      } else {
        trunk.SleepBranch(branch);
      }
    }
  }
}

SceneLayout sceneLayout(int scene) {
  // Columns: first scene, last scene, layout file, trunk of the first scene
  // (the scenes after it take the following trunks), layout kind.
  struct Range {
    int first, last;
    const char* file;
    int trunk, kind;
  };
  static constexpr Range kRanges[] = {
      {0, 22, "scene/stage1/stage1.fnr", 0, 1},   {23, 37, "scene/stage2/stage2.fnr", 0, 2},
      {38, 38, "scene/stage2/stage2.fnr", 14, 2}, {39, 46, "scene/stage3/stage3.fnr", 0, 3},
      {47, 55, "scene/stage5/stage5.fnr", 0, 5},  {56, 70, "scene/stage6/stage6.fnr", 0, 6},
      {71, 71, "scene/stage6/stage6.fnr", 14, 6}, {72, 72, "scene/stage6/stage6.fnr", 10, 6},
      {73, 88, "scene/stage5/stage7.fnr", 0, 7},  {89, 100, "scene/affinity/affinity.fnr", 0, kKindAffinity},
  };
  for (const Range& r : kRanges) {
    if (scene < r.first || scene > r.last) continue;
    const char* file = r.file;
    if (r.first == 89 && g_iScreenMode != 0) file = "scene/affinity/affinity43.fnr";
    return {file, r.trunk + scene - r.first, r.kind};
  }
  return {nullptr, 0, 0};
}

// The light columns of the scene table: the light set when the scene
// starts, the one reset at the natural end of a queue and the one reset by
// a skip; -1 none.
struct SceneLights {
  int start, end, skip;
};

SceneLights sceneLights(int scene) {
  // Columns: scene, light. Scenes not listed have none.
  struct Entry {
    int scene, light;
  };
  static constexpr Entry kStart[] = {
      {0, 1},   {1, 0},   {3, 1},   {4, 1},   {14, 5},  {18, 7},  {20, 8},  {21, 8},  {22, 9},  {23, 10},
      {24, 11}, {25, 12}, {34, 13}, {35, 13}, {36, 14}, {39, 24}, {40, 16}, {42, 24}, {43, 24}, {46, 26},
      {47, 29}, {50, 34}, {56, 41}, {64, 42}, {65, 42}, {66, 43}, {72, 43}, {73, 36}, {82, 38},
  };
  static constexpr Entry kEnd[] = {
      {12, 4},  {13, 4},  {16, 6},  {17, 6},  {23, 12}, {24, 12}, {36, 15},
      {40, 19}, {44, 25}, {45, 25}, {47, 30}, {53, 35}, {78, 37},
  };
  static constexpr Entry kSkip[] = {
      {0, 0}, {1, 0}, {2, 2}, {3, 0}, {4, 0}, {23, 12}, {24, 12}, {40, 19}, {47, 30}, {78, 37},
  };
  auto find = [scene](const auto& column) {
    for (const Entry& e : column) {
      if (e.scene == scene) return e.light;
    }
    return -1;
  };
  // The affinity results all start with light 1.
  const int start = sceneKind(scene) == kKindAffinity ? 1 : find(kStart);
  return {start, find(kEnd), find(kSkip)};
}

// The music a scene starts, null none.
const char* sceneBgm(int scene) {
  // Columns: scene, music file.
  struct Entry {
    int scene;
    const char* name;
  };
  static constexpr Entry kBgm[] = {
      {5, "s01_bgmact_m.osq"},  {18, "s01_bgmact_m.osq"},  {25, "s01_bgmact_m.osq"}, {41, "s01_bgmact_m.osq"},
      {49, "s01_bgmact_m.osq"}, {83, "s01_bgmact_m.osq"},  {12, "s01_jsuc_m.osq"},   {16, "s01_jsuc_m.osq"},
      {20, "s01_jsuc_m.osq"},   {34, "s01_jsuc_m.osq"},    {42, "s01_jsuc_m.osq"},   {51, "s01_jsuc_m.osq"},
      {13, "s01_jfal_m.osq"},   {17, "s01_jfal_m.osq"},    {21, "s01_jfal_m.osq"},   {35, "s01_jfal_m.osq"},
      {43, "s01_jfal_m.osq"},   {52, "s01_jfal_m.osq"},    {70, "s00_bgmsrge_m.osq"}, {71, "s00_bgmsrbe_m.osq"},
  };
  for (const Entry& e : kBgm) {
    if (e.scene == scene) return e.name;
  }
  return nullptr;
}

// The scenes whose 4:3 layouts widen the camera's field of view.
bool widensOn43(int scene) {
  static constexpr int kWide[] = {0, 1, 2, 4, 22, 24, 36, 37, 38, 40, 44, 46, 47, 48, 53, 54, 55, 87, 88};
  if (scene >= 73 && scene <= 82) return true;
  for (int w : kWide) {
    if (w == scene) return true;
  }
  return false;
}

bool validScene(int scene) { return scene >= 0 && scene <= vrbFNScene::kLastScene; }

// The stream of a scene: an index of the OMQ file table (-1 none) and
// whether it starts a new stream (false: the scene continues the stream of
// the scene before it).
struct SceneStream {
  s16 index;
  bool fresh;
};

constexpr SceneStream sceneStream(int scene) {
  // Columns: first scene, last scene, index, new stream. Scenes outside the
  // ranges have none.
  struct Range {
    int first, last;
    s16 index;
    bool fresh;
  };
  constexpr Range kRanges[] = {
      {0, 0, 99, true},     {1, 1, 101, true},   {2, 2, 103, true},    {3, 3, 0, true},     {4, 4, 105, true},
      {5, 14, 12, true},    {15, 15, 21, false}, {16, 16, 22, true},   {17, 17, 23, true},  {18, 18, 24, true},
      {19, 19, 24, false},  {20, 20, 25, true},  {21, 21, 26, true},   {22, 22, 27, true},  {23, 23, 1, true},
      {24, 36, 29, true},   {37, 37, 107, true}, {38, 38, 107, true},  {39, 39, 2, true},   {40, 40, 108, true},
      {41, 43, 49, true},   {44, 44, 65, true},  {46, 46, 66, true},   {47, 47, 109, true}, {48, 48, 78, true},
      {49, 50, 78, false},  {51, 51, 79, true},  {52, 52, 80, true},   {53, 53, 81, true},  {54, 54, 110, true},
      {55, 55, 110, false}, {56, 56, 86, true},  {57, 57, 86, false},  {58, 58, 87, true},  {59, 63, 87, false},
      {64, 64, 94, true},   {65, 65, 92, true},  {66, 67, 94, false},  {68, 69, 92, false}, {70, 70, 94, false},
      {71, 72, 92, false},  {73, 73, 117, true}, {74, 78, 117, false}, {79, 79, 111, true}, {80, 84, 111, false},
      {85, 85, 112, true},  {86, 86, 113, true}, {87, 87, 115, true},  {88, 88, 116, true},
  };
  for (const Range& r : kRanges) {
    if (scene < r.first || scene > r.last) continue;
    // The ranges of consecutive fresh streams count up from their first.
    const int step = r.fresh ? scene - r.first : 0;
    return {static_cast<s16>(r.index + step), r.fresh};
  }
  return {-1, false};
}
static_assert(sceneStream(14).index == 21 && sceneStream(36).index == 41 && sceneStream(43).index == 51);
static_assert(sceneStream(38).index == 107 && sceneStream(38).fresh && !sceneStream(63).fresh);
static_assert(sceneStream(45).index == -1 && sceneStream(89).index == -1);

// The Japanese cuts of the opening's three streams.
int regionStream(int index) {
  if (acpSystem::getRegion() != 1) return index;
  return index == 99 || index == 101 || index == 103 ? index + 1 : index;
}

// The game camera (2) back: the previous index keeps the camera that was
// requested; that camera goes inactive when `deactivate`.
void requestGameCamera(acpCameraManager* cameras, bool deactivate) {
  if (cameras == nullptr) return;
  if (acpCamera* old = cameras->getCamera(cameras->m_iRequestIndex); deactivate && old != nullptr) old->m_iActive = 0;
  cameras->m_iPrevIndex = cameras->m_iRequestIndex;
  cameras->m_iRequestIndex = acpCameraManager::CAMERA_GAME;
  // The game camera takes back its own projection: a stage that starts
  // under a scene leaves it with identity matrices, and the game camera sets
  // its projection only when it is started, so the ride would go on seen
  // without perspective.
  if (acpCamera* game = cameras->getCamera(acpCameraManager::CAMERA_GAME)) {
    game->setPerspective(game->m_fFovY, game->m_fAspect, game->m_fNear, game->m_fFar);
  }
}

// The 4:3 widening of the scene camera: the field of view it had before
// the widening and the one the widening gave it. A camera that still shows
// the widened view is widened again from its own, not once more per frame.
struct Widening {
  const ov::_sCamera* camera = nullptr;
  float base = 0.0f, widened = 0.0f;
};
Widening g_widening;

// The receiver's command of this frame; the receiver is idle again.
int take(VRBEventModule* event) {
  if (event == nullptr) return VRBEventModule::IDLE;
  const int command = event->command;
  event->command = VRBEventModule::IDLE;
  return command;
}

// The players' models drawn over the scene (0) or in the game's depth (1).
void setDepthBias(int on) {
  for (acpPlayer* player : {g_pPlayer1, g_pPlayer2}) {
    if (player != nullptr) player->setUdeDepthBias(on);
  }
}

}  // namespace

namespace fnscene {

void resetLight(int light) {
  if (light == -1) return;
  setLightParams(light, false);
  if (light != 0) g_bTonePause = false;
}

void startLampsOff() {
  if (!vrbRideInGame()) return;
  setJvsOutputStartButton(0, 0);
  setJvsOutputStartButton(1, 0);
}

int makeLayout(const char* file, int moveType, int trunk) {
  const int dataNo = g_pFenwirth != nullptr && file != nullptr ? g_pFenwirth->getDataNo(file, 0) : -1;
  if (dataNo < 0) return -1;
  const int slot = g_pFenwirth->getNo();
  // No slot to be had counts as a missing layout.
  if (slot < 0 || slot >= vrbFenwirth::kSlotNum) return -1;
  vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
  s.vPos = {0.0f, 0.0f, 0.0f};
  s.vDir = {0.0f, 0.0f, 0.0f};
  s.fScale = 1.0f;
  g_pFenwirth->makeTrunk(slot, dataNo, moveType, trunk);
  return slot;
}

void freeLayout(int& slot) {
  if (slot == -1) return;
  if (g_pFenwirth != nullptr) g_pFenwirth->del(slot);
  slot = -1;
}

}  // namespace fnscene

using fnscene::resetLight;
using fnscene::startLampsOff;

vrbFNScene::vrbFNScene() : m_pModels(std::make_unique<vrbFNSceneModels>()) {}

vrbFNScene::~vrbFNScene() { terminate(); }

void vrbFNScene::game_on() {
  if (m_pEvent == nullptr) m_pEvent = new_EventModule("vrbFNScene");
  if (m_pEventWatch == nullptr) m_pEventWatch = new_EventModule("vrbFNSceneWatch");
}

void vrbFNScene::game_off() {
  terminate();
  if (m_iState != kStateIdle) del();
}

void vrbFNScene::terminate() {
  delete_EventModule(m_pEvent);
  delete_EventModule(m_pEventWatch);
}

void vrbFNScene::startOpening(int stage) {
  // Columns: stage, first scene, scene count. Stage 1 opens with scene 4,
  // the scene the layout table's own opening request plays.
  struct Opening {
    int stage, first, count;
  };
  static constexpr Opening kOpenings[] = {{1, 4, 1}, {2, 24, 1}, {3, 40, 1}, {5, 47, 1}, {6, 56, 2}, {7, 73, 6}};
  for (const Opening& o : kOpenings) {
    if (o.stage != stage) continue;
    start(o.first, 1);
    for (int i = 1; i < o.count; ++i) add(o.first + i);
    m_bStartWait = true;
    return;
  }
}

void vrbFNScene::exec() {
  delCancel();
  const int command = take(m_pEvent);
  if (command == VRBEventModule::COMMAND_FIRE || command == VRBEventModule::REPLY_RELEASE) {
    startLampsOff();
    const int first = m_pEvent->p[0];
    const int count = m_pEvent->p[1];
    start(first, 1);
    for (int i = 1; i < count; ++i) add(first + i);
    if (command == VRBEventModule::REPLY_RELEASE) m_bStartWait = true;
  }
  if (m_bStartWait && m_bIdle) m_bStartWait = false;

  const int watch = take(m_pEventWatch);
  if (watch == VRBEventModule::COMMAND_FIRE || watch == VRBEventModule::REPLY_RELEASE) m_bWatchArmed = true;
  const bool loading = g_pLoadRequest != nullptr && g_pLoadRequest->m_bRequest;
  if (m_bWatchArmed && m_pEventWatch != nullptr && (m_bIdle || g_bStageScorePause) && !loading) {
    m_pEventWatch->reply = VRBEventModule::REPLY_RELEASE;
    m_bWatchArmed = false;
  }
}

void vrbFNScene::setCamMode() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  if (cameras == nullptr) return;
  if (m_iState == kStateRequested) {
    cameras->m_iPrevIndex = cameras->m_iRequestIndex;
    cameras->m_iRequestIndex = acpCameraManager::CAMERA_SCENE;
    cameras->getCamera(acpCameraManager::CAMERA_SCENE)->m_iActive = 1;
  }
  // The last queued scene's end frame hands the picture back to the game
  // camera; a scene followed by another keeps the scene camera.
  if (m_iQueueLength == 1 && m_iEndFrame != -1 && slotRunsScene() &&
      g_pFenwirth->m_slot[m_iSlot].pTrunk->getElapsedTime() >= static_cast<float>(m_iEndFrame)) {
    requestGameCamera(cameras, true);
  }
}

void vrbFNScene::start(int scene, int queueLength) {
  if (m_iState == kStateIdle && validScene(scene)) request(scene, queueLength);
}

void vrbFNScene::add(int scene) {
  if (!validScene(scene)) return;
  if (m_iQueueLength != 0) {
    if (m_iQueueLength >= kQueueSize) {
      g_dbgConsole.errPrintf("vrbFNScene::add: the scene queue is full; scene %d dropped\n", scene);
      return;
    }
    m_iQueue[m_iQueueLength++] = scene;
  } else if (m_iState == kStateIdle) {
    request(scene, 1);
  }
}

void vrbFNScene::change(int scene, int queueLength) {
  if (!validScene(scene)) return;
  if (m_iState != kStateIdle) {
    if (g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
    if (m_iSceneNo > 88) g_dbgConsole.printf("SCENE CHANGE %d\n", scene);
    m_iSlot = -1;
    m_iState = kStateIdle;
  }
  request(scene, queueLength);
}

void vrbFNScene::request(int scene, int queueLength) {
  m_bIdle = false;
  m_iState = kStateRequested;
  m_iSceneNo = scene;
  m_iQueue[0] = scene;
  // A length past the queue would shift in entries that were never queued.
  m_iQueueLength = queueLength < 0 ? 0 : (queueLength > kQueueSize ? kQueueSize : queueLength);
  m_iSlot = -1;
  m_iTrunk = sceneLayout(scene).trunk;
  m_iKind = sceneLayout(scene).kind;
  const SceneLights lights = sceneLights(scene);
  m_iStartLight = lights.start;
  m_iEndLight = lights.end;
  m_iSkipLight = lights.skip;
}

void vrbFNScene::del() {
  // The scene's scripted directions end with it.
  new_DirectionStageEvent(-1);
  delAddParts();
  delWaku();
  if (m_iSceneNo > 88) {
    g_dbgConsole.printf("DEL SCENE %d\n", m_iSceneNo);
  } else {
    test_request_bgm("", -1, -1, 1);
  }
  SERequest(1);
  startLampsOff();
  if (g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  m_iModelSetCount = 0;
  toIdle();
  if (acpCameraManager* cameras = acpCameraManager::getMain()) {
    if (cameras->m_iRequestIndex == acpCameraManager::CAMERA_SCENE) {
      cameras->getCamera(acpCameraManager::CAMERA_SCENE)->m_iActive = 0;
    }
    requestGameCamera(cameras, false);
  }
  // Ended at once, the scene takes the game's running effects with it
  // rather than showing them again.
  std::fill(std::begin(m_pHiddenEffect), std::end(m_pHiddenEffect), nullptr);
  if (g_pFenwirth == nullptr) return;
  for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
    const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
    if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDrawGroup == 0) g_pFenwirth->del(i);
  }
  setDepthBias(1);
}

void vrbFNScene::DirectionRequest() {
  const int event = getSceneDirection(m_iSceneNo);
  if (event != -1) new_DirectionStageEvent(event);
}

void vrbFNScene::BGMRequest() {
  const char* name = sceneBgm(m_iSceneNo);
  if (name == nullptr) return;
  // The name's beginning says how the music comes in: the jingles at once,
  // the course's surge themes without fades, a leading "_" as a stream.
  if (std::strncmp(name, "s01_j", 5) == 0) {
    test_request_bgm(name, 0, 0, 0);
  } else if (std::strncmp(name, "s00_", 4) == 0) {
    test_request_bgm(name, -1, -1, 0);
  } else if (name[0] == '_') {
    test_request_omq(name + 1, 0);
  } else if (std::strncmp(name, "sp_", 3) == 0) {
    test_request_bgm(name, -1, 0, -150);
  } else {
    test_request_bgm(name, -1, 0, 1);
  }
}

void vrbFNScene::SERequest(int stop) {
  if (stop == 0) m_szStreamName[0] = '\0';
  const SceneStream stream = sceneStream(m_iSceneNo);
  if (stream.index < 0) return;
  if (stop != 0) {
    test_request_omq("", 0);
    return;
  }
  const int index = regionStream(stream.index);
  const char* name = vrbSoundGetOMQFileName(index);
  if (stream.fresh) {
    // The opening's streams play at the attract voice's volume.
    const bool opening = index >= 99 && index <= 104;
    const int volume = opening && pAdvLoop != nullptr ? pAdvLoop->getVolume() : 0;
    test_request_omq(name, volume);
    m_iStreamOffset = 0;
  } else {
    if (m_iEndFrame > 0) m_iStreamOffset += m_iEndFrame;
  }
  std::snprintf(m_szStreamName, sizeof m_szStreamName, "%s", name);
}

void vrbFNScene::endScene() {
  // No decoration or arranged object outlives its scene.
  delAddParts();
  --m_iQueueLength;
  if (m_iQueueLength > 0) {
    for (int i = 0; i + 1 < kQueueSize; ++i) m_iQueue[i] = m_iQueue[i + 1];
    m_iQueue[kQueueSize - 1] = -1;
    change(m_iQueue[0], m_iQueueLength);
    return;
  }
  resetLight(m_iEndLight);
  if (g_pFenwirth != nullptr) g_pFenwirth->del(m_iSlot);
  if (m_iSceneNo > 88) g_dbgConsole.printf("SCENE END %d\n", m_iSceneNo);
  startLampsOff();
  m_iModelSetCount = 0;
  toIdle();
  // The game's effects, hidden while the scenes played, show again.
  showHiddenEffects();
  setDepthBias(1);
}

void vrbFNScene::preexec() {
  // The end test comes first, so that the next queued scene starts in the
  // frame the current one ends.
  if (m_iSlot >= 0 && m_iEndFrame != -1 && slotRunsScene() &&
      g_pFenwirth->m_slot[m_iSlot].pTrunk->getElapsedTime() >= static_cast<float>(m_iEndFrame)) {
    endScene();
  }
  if (m_iState == kStateRequested) startScene();
  // A slot that the table freed or handed to another layout no longer holds
  // the scene's trunk: it is not stepped, and the watch ends the scene.
  const bool running = slotRunsScene();
  if (m_iState == kStatePlaying && running) playScene();
  if (m_bStartLightPending) applyStartLight();
  if (m_iSlot >= 0 && !running) {
    g_dbgConsole.errPrintf("************************ SCENE DELETE ***********************\n");
    del();
  }
}

FnkTrunk* vrbFNScene::runningTrunk() const {
  if (!slotRunsScene() || g_pFenwirth->m_slot[m_iSlot].iState != vrbFenwirth::STATE_RUNNING) return nullptr;
  return g_pFenwirth->m_slot[m_iSlot].pTrunk;
}

bool vrbFNScene::slotRunsScene() const {
  if (m_iSlot < 0 || m_iSlot >= vrbFenwirth::kSlotNum || g_pFenwirth == nullptr) return false;
  const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[m_iSlot];
  const bool made = s.iState == vrbFenwirth::STATE_RUNNING || s.iState == vrbFenwirth::STATE_ENDED;
  return made && s.iDataNo == m_iDataNo && s.eMoveType == vrbFenwirth::MOVE_SCENE && s.pTrunk != nullptr;
}

void vrbFNScene::startScene() {
  m_iSlot = -1;
  m_bModelSetUp = false;
  clearAddParts();
  const SceneLayout layout = sceneLayout(m_iSceneNo);
  // The layout is loaded before the stage's models are bound into it: one
  // that no preload brought in yet (a stage's first scene) would otherwise
  // make its trunk over its own stand-in models. A miss is said once, here.
  const bool loaded =
      g_pFenwirth != nullptr && layout.file != nullptr && g_pFenwirth->getDataNo(layout.file, 0) >= 0;
  if (g_pFenwirth != nullptr) g_pFenwirth->setVirtualResource(m_iKind);
  const int slot = loaded ? fnscene::makeLayout(layout.file, vrbFenwirth::MOVE_SCENE, m_iTrunk) : -1;
  if (slot >= 0) {
    vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[slot];
    m_iSlot = slot;
    m_iDataNo = s.iDataNo;
    if (s.iState == vrbFenwirth::STATE_RUNNING) setUpBranches(*s.pTrunk, m_iSceneNo);
  }
  if (m_iSlot < 0) {
    toIdle();
    return;
  }
  if (m_iSceneNo > 88) g_dbgConsole.printf("SCENE START %d\n", m_iSceneNo);
  // The game's running effects are hidden while the scene plays.
  for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
    vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
    if (s.iState != vrbFenwirth::STATE_RUNNING || s.iDrawGroup != 0 || !s.bVisible) continue;
    s.bVisible = false;
    m_pHiddenEffect[i] = s.pTrunk;
  }
  m_iState = kStatePlaying;
  m_bStartLightPending = true;
  setDepthBias(0);
  if (g_bStageScorePause) {
    m_szStreamName[0] = '\0';
  } else if (!g_fnscene_fake) {
    DirectionRequest();
    BGMRequest();
    SERequest(0);
  }
  // The scene ends when its trunk reaches its data's end time (-1: never).
  // A layout without the scene's trunk leaves the trunk idle: it plays
  // until it is ended rather than ending at once.
  FnkDataInst* instance = g_pFenwirth->m_slot[m_iSlot].pTrunk->_status._pDataInst;
  const bool hasTrunk = instance != nullptr && instance->SetCurrentTrunkData(static_cast<u32>(m_iTrunk)) != 0;
  m_iEndFrame = hasTrunk ? g_pFenwirth->getEndTime(m_iSlot) : -1;
}

void vrbFNScene::lastFrame() {
  const FnkTrunk* trunk = g_pFenwirth->m_slot[m_iSlot].pTrunk;
  if (static_cast<int>(trunk->getElapsedTime()) != m_iEndFrame - 1 || g_bStageScorePause || !vrbRideInGame()) return;
  // The stage's closing scenes hold their last frame under the stage-score
  // pause (the scene's slot is pausable) while the stage ends; two of the
  // sea scenes only end the stage.
  static constexpr int kScorePause[] = {20, 21, 37, 38, 46, 55, 87, 88};
  bool pause = false;
  for (int scene : kScorePause) pause = pause || scene == m_iSceneNo;
  if (!pause && m_iSceneNo != 67 && m_iSceneNo != 69) return;
  if (pause) g_bStageScorePause = true;
  if (pGameLoop != nullptr) pGameLoop->m_bStageEnd = true;
}

void vrbFNScene::postexec() {
  // The overlay step comes first, also while idle: it takes the overlay
  // down once its scene is over.
  stepWaku();
  if (m_iState != kStatePlaying) return;
  stepAddParts();
  stepWakuClock();
}

void vrbFNScene::applyStartLight() {
  m_bStartLightPending = false;
  if (m_iStartLight != -1) setLightParams(m_iStartLight, true);
  // Light 0 (the attract opening's) holds the tone still; any other,
  // none included, lets it run.
  if (m_iStartLight != 0) {
    g_bTonePause = false;
  } else {
    g_bTonePause = true;
    g_iTonePauseFlag = 1;
  }
  // The shadow follows the scene camera from the first frame.
  if (acpCameraManager* cameras = acpCameraManager::getMain()) {
    if (acpCamera* shadow = cameras->getCamera(acpCameraManager::CAMERA_SHADOW)) shadow->exec();
  }
}

void vrbFNScene::playScene() {
  m_iCatchUp = 0;
  lastFrame();
  if (g_bStageScorePause) {
    delWaku();
    m_bStartWait = false;
  }
  const int streamTime = m_szStreamName[0] != '\0' && m_iSceneNo <= 88 ? followStream() : 0;
  FnkTrunk* trunk = g_pFenwirth->m_slot[m_iSlot].pTrunk;
  trunk->ServerExec(0.0f);
  // The 4:3 layouts: the scene camera's aspect, and a wider view in the
  // scenes framed for the wide screen.
  ov::_sSceneManager* main = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  if (g_iScreenMode != 0 && main != nullptr && main->getAttachedCamera() != nullptr) {
    ov::_sCamera* camera = main->getAttachedCamera();
    const bool again = g_widening.camera == camera && camera->fFovY == g_widening.widened;
    const float base = again ? g_widening.base : camera->fFovY;
    const float fov = widensOn43(m_iSceneNo) ? base * 1.328125f : base;
    camera->setPerspective(fov, 1.3333334f, 0.1f, 6000.0f);
    g_widening = {camera, base, fov};
  }
  // The finale's light change, at its frame whether or not the stream
  // moved the trunk past it.
  if ((m_iSceneNo == 87 || m_iSceneNo == 88) && static_cast<int>(trunk->getElapsedTime()) > 365 &&
      streamTime <= 366) {
    setLightParams(39, true);
  }
}

int vrbFNScene::followStream() {
  FnkTrunk* trunk = g_pFenwirth->m_slot[m_iSlot].pTrunk;
  const int played = test_get_playtime(m_szStreamName, false);
  const int t = static_cast<int>(trunk->getElapsedTime());
  const int count = played - (t + m_iStreamOffset) - 1;
  m_iCatchUp = count > 0 ? count : 0;
  if (!s_bfollow_osq || g_bContinuePause) return t;
  // No catch-up step within two frames of the end: the end test, not the
  // catch-up, ends the scene.
  for (int i = 0; i < m_iCatchUp; ++i) {
    if (static_cast<float>(m_iEndFrame - 2) <= trunk->getElapsedTime()) continue;
    trunk->ServerExec(trunk->_status._timeBase);
    trunk->ServerPostExec();
  }
  if (m_iCatchUp != 0) VrbDirectionManager::countupDirectionAll(static_cast<float>(m_iCatchUp) / 60.0f);
  return t;
}

void vrbFNScene::showHiddenEffects() {
  static_assert(kEffectSlots == vrbFenwirth::kSlotNum);
  for (int i = 0; i < kEffectSlots; ++i) {
    if (m_pHiddenEffect[i] == nullptr || g_pFenwirth == nullptr) continue;
    vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
    if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDrawGroup == 0 && s.pTrunk == m_pHiddenEffect[i]) {
      s.bVisible = true;
    }
  }
  std::fill(std::begin(m_pHiddenEffect), std::end(m_pHiddenEffect), nullptr);
}

void vrbFNScene::toIdle() {
  // Also after a start that found no layout: a queue left behind would turn
  // the next add into an append that never starts.
  for (int& q : m_iQueue) q = -1;
  m_iQueueLength = 0;
  m_bIdle = true;
  m_iState = kStateIdle;
  m_iSceneNo = -1;
  m_iSlot = -1;
}

ov::_sNode* vrbFNScene::getSceneNode(ixo::SceneObject* object, const char* name) {
  if (object == nullptr || name == nullptr) return nullptr;
  for (u32 t = 0; t < object->_treeNumber; ++t) {
    const ov::_sTree* tree = object->_pTreeArray[t];
    if (tree == nullptr) continue;
    if (ov::_sNode* node = tree->getNodeByName(name, 0)) return node;
  }
  return nullptr;
}

void new_FNScene(void* scene) {
  if (g_pBankManager != nullptr) g_pBankManager->setInitData();
  if (g_pFenwirth != nullptr) g_pFenwirth->setVirtualResource(pGameLoop != nullptr ? pGameLoop->m_iStage : 0);
  if (g_pFNScene != nullptr) g_pFNScene->start(static_cast<int>(reinterpret_cast<intptr_t>(scene)), 1);
}

void set_FNSceneCap(void* /*unused*/) { vrbFNScene::s_bfollow_osq = false; }

void reset_FNSceneCap(void* /*unused*/) { vrbFNScene::s_bfollow_osq = true; }
