#include "game/layout/FNScene.h"

vrbFNScene* g_pFNScene = nullptr;
bool g_fnscene_fake = false;

void vrbFNScene::start(int, int) {
  // The request clears the idle flag; with no scene able to start the player
  // goes straight back to idle.
  m_bIdle = false;
  m_iState = 0;
  toIdle();
}

void vrbFNScene::add(int scene) { start(scene, 1); }

void vrbFNScene::toIdle() {
  m_bIdle = true;
  m_bSceneDisp = false;
  m_iState = kStateIdle;
  m_iSceneNo = -1;
  m_iSlot = -1;
}
