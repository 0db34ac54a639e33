#include "game/layout/FNScene.h"

#include "game/shell/util/StandInLog.h"

vrbFNScene* g_pFNScene = nullptr;
bool g_fnscene_fake = false;
int g_iWakuID = -1;

void vrbFNScene::start(int scene, int queueLength) {
  g_standInLog.add(this, "vrbFNScene::start(%d, %d)", scene, queueLength);
  request();
}

void vrbFNScene::add(int scene) {
  g_standInLog.add(this, "vrbFNScene::add(%d)", scene);
  request();
}

void vrbFNScene::request() {
  // The request clears the idle and scene-ended flags; with no scene able to
  // start the player goes straight back to idle.
  m_bIdle = false;
  m_bSceneEnd = false;
  m_iState = 0;
  toIdle();
}

void vrbFNScene::toIdle() {
  m_bIdle = true;
  m_bSceneEnd = true;
  m_bSceneDisp = false;
  m_iState = kStateIdle;
  m_iSceneNo = -1;
  m_iSlot = -1;
}
