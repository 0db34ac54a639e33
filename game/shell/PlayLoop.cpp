#include "game/shell/PlayLoop.h"

#include "game/collision/CollisionManager.h"
#include "game/enemy/EnemyManager.h"
#include "game/layout/ActionSequence.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjBase.h"
#include "game/player/AutoCamera.h"
#include "game/player/BulletMark.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/Stage.h"
#include "game/screens/AdvLoop.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/BankManager.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/Print.h"
#include "game/shell/debug/DebugContext.h"
#include "game/shell/util/DeleteGlobal.h"
#include "game/stage/Direction.h"
#include "game/stage/ObjEventManager.h"
#include "game/stage/StageManager.h"
#include "game/stage/StageRatio.h"
#include "platform/arcade/game/SeatManager.h"

mtrEventManager* g_pEventGame = nullptr;

namespace {

template <class T>
void terminateTask(T*& global) {
  T* task = global;
  global = nullptr;
  if (task != nullptr) task->terminate();
}

// The cameras of a stage start: the game camera, or under a running story
// scene every camera but the scene camera reset with identity matrices and
// the game camera active while the selection stays with the scene.
void startCameras() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  if (cameras == nullptr) return;
  const bool sceneIdle = g_pFNScene == nullptr || g_pFNScene->m_bIdle;
  if (sceneIdle) {
    cameras->init();
    cameras->select(acpCameraManager::CAMERA_GAME, true, true);
    return;
  }
  for (s32 slot = 0; slot < acpCameraManager::CAMERA_NUM; ++slot) {
    if (slot == acpCameraManager::CAMERA_SCENE) continue;
    acpCamera* camera = cameras->getCamera(slot);
    if (camera == nullptr) continue;
    camera->initParam();
    camera->m_iActive = 0;
    camera->init();
    camera->mtxView = ov::_sSerial::_sMatrix34::unit;
    camera->mtxProj = ov::_sSerial::_sMatrix44::unit;
    camera->m_mtxViewProj = ov::_sSerial::_sMatrix44::unit;
  }
  if (acpCamera* game = cameras->getCamera(acpCameraManager::CAMERA_GAME)) game->m_iActive = 1;
}

// All cameras off; the normal camera selected, fresh and active (the one
// selected before becomes the previous one).
void endCameras() {
  acpCameraManager* cameras = acpCameraManager::getMain();
  if (cameras == nullptr) return;
  for (acpCamera* camera : cameras->m_pCamera) {
    if (camera != nullptr) camera->m_iActive = 0;
  }
  cameras->select(acpCameraManager::CAMERA_NORM, false, true);
}

int stageOf() { return pGameLoop != nullptr ? pGameLoop->m_iStage : 0; }
int areaOf() { return pGameLoop != nullptr ? pGameLoop->m_iArea : 0; }

}  // namespace

void MainGameLoop::set(mtrLoopManager* manager) {
  if (manager != nullptr) manager->set(this, "main", nullptr);
}

void SonotaGameLoop::set(mtrLoopManager* manager) {
  if (manager != nullptr) manager->set(this, "sonota", nullptr);
}

void MainGameLoop::init() { m_iBuildCount = 0; }

void MainGameLoop::init_sub(int step) {
  switch (step) {
    case 0:
      if (g_pBankManager != nullptr) g_pBankManager->setInitData();
      break;
    case 1:
      deleteGlobal(g_pEventGame);
      g_pEventGame = new mtrEventManager;
      if (g_pEventGame != nullptr) g_pEventGame->init();
      break;
    case 2:
      delete g_pStageManager;
      new VRBStageManager;  // makes itself g_pStageManager
      break;
    case 3:
      deleteGlobal(g_pVehicle);
      g_pVehicle = new acpVehicle;
      if (g_pStageManager != nullptr) g_pStageManager->init(stageOf(), areaOf());
      if (g_pVehicle != nullptr) g_pVehicle->init();
      break;
    case 4:
      new_FakeStage();
      break;
    case 5:
      deleteGlobal(g_pStage);
      g_pStage = new acpStage;
      if (g_pStage != nullptr) g_pStage->init(stageOf());
      break;
    case 6:
      if (g_pFenwirth != nullptr) g_pFenwirth->setVirtualResource(stageOf());
      break;
    case 7:
      deleteGlobal(g_pSeatManager);
      g_pSeatManager = new vrbSeatManager;
      deleteGlobal(g_pActionSequence);
      g_pActionSequence = new vrbActionSequence;
      if (g_pFNScene != nullptr) g_pFNScene->game_on();
      if (g_pLoadRequest != nullptr) g_pLoadRequest->game_on();
      break;
    case 8:
      startCameras();
      break;
    case 9:
      if (g_pAutoCamera == nullptr) new VRBAutoCamera;
      if (g_pOsoManager == nullptr) new VRBOsoManager;
      if (g_pStageRatio == nullptr) new VRBStageRatio;
      break;
    case 10:
      if (g_pDirectionManager == nullptr) {
        g_pDirectionManager = new VrbDirectionManager;
        if (g_pDirectionManager != nullptr) g_pDirectionManager->init();
      }
      if (g_pObjEventManager == nullptr) {
        g_pObjEventManager = new VrbObjEventManager;
        g_pObjEventManager->init();
      }
      break;
    case 11:
      new_EnemyManager();
      break;
    case 12:
      new_BulletMarkManager();
      if (pGameLoop != nullptr) pGameLoop->m_bPlayReady = true;
      break;
    default:
      break;
  }
}

void MainGameLoop::exec() {
  if (m_iBuildCount == 0) {
    for (int step = 0; step < kBuildSteps; ++step) init_sub(step);
    m_iBuildCount = 1;
  }
  const bool stopped = g_ctxDebug.isUpdatePaused() || g_bContinuePause;
  if (g_pVehicle != nullptr) {
    if (!stopped) g_pVehicle->exec();
    g_pVehicle->put();
  }
  if (g_pEventGame != nullptr) g_pEventGame->exec();
  // The timed debug prints run with the play's own events.
  gEventManager.exec();
  if (g_pStageManager != nullptr) {
    if (!stopped) g_pStageManager->exec();
    g_pStageManager->put();
  }
  if (g_pStage != nullptr) g_pStage->exec();
  if (g_pSeatManager != nullptr) g_pSeatManager->exec();
  if (g_pActionSequence != nullptr) g_pActionSequence->exec();
  if (g_pDirectionManager != nullptr) g_pDirectionManager->calc();
  if (g_pObjEventManager != nullptr) g_pObjEventManager->calc();
}

void MainGameLoop::finish() {
  if (pGameLoop != nullptr) pGameLoop->m_bPlayReady = false;
  if (g_pFenwirth != nullptr) g_pFenwirth->effectDelete();

  if (g_pDirectionManager != nullptr) g_pDirectionManager->finish();
  deleteGlobal(g_pDirectionManager);
  if (g_pObjEventManager != nullptr) g_pObjEventManager->finish();
  deleteGlobal(g_pObjEventManager);
  deleteGlobal(g_pStage);
  deleteGlobal(g_pSeatManager);
  deleteGlobal(g_pActionSequence);

  if (g_pFNScene != nullptr) g_pFNScene->game_off();
  if (g_pLoadRequest != nullptr) g_pLoadRequest->game_off();

  deleteGlobal(g_pVehicle);
  // Nothing puts events into the list, so there is nothing to close.
  deleteGlobal(g_pEventGame);

  terminateTask(g_pStageRatio);
  terminateTask(g_pOsoManager);
  terminateTask(g_pAutoCamera);

  delete_BulletMarkManager();
  delete_EnemyManager();

  // The stage manager goes before the stage's tasks: its areas' ground
  // modules leave the collision grid, one of those tasks, before it goes,
  // so that no link is left in a destroyed grid.
  deleteGlobal(g_pStageManager);
  delete_FakeStage();

  // The stage's game objects go before the rest of its tasks, so that their
  // links leave the collision grids before the grids go with those tasks.
  TObjBase::endAll(m_iDemo == 1 ? (pAdvLoop != nullptr ? pAdvLoop->getTaskManager() : nullptr)
                                : (pGameLoop != nullptr ? pGameLoop->getTaskManager() : nullptr));

  // Every task of the stage dies with the owner's task manager.
  if (m_iDemo == 1) {
    if (pAdvLoop != nullptr) pAdvLoop->acpLoopRefresh();
  } else if (pGameLoop != nullptr) {
    pGameLoop->_acpLoop::finish();
    pGameLoop->_acpLoop::init();
  }

  // The next stage starts with an empty collision world.
  delete_CollisionManager();
  new_CollisionManager();

  endCameras();
}
