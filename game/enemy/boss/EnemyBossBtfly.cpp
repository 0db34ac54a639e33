// The butterfly boss's life as its swarm sees it: construction, the swarm's
// making and the destructor's hand-over to the manager.
#include "game/enemy/boss/EnemyBossBtfly.h"

#include "audio/frontend/vrb_audio.h"
#include "engine/runtime/scene/Tree.h"
#include "game/enemy/boss/EnemyBtflyMini.h"
#include "game/stage/EventModule.h"

using ov::_sSerial::_sMatrix34;

TEnemyBossBtfly::TEnemyBossBtfly()
    : _acpTask<TEnemyBossBtfly>(LINK_GROUP_HEAD), m_Collision(this), m_Modules(this) {
  m_Modules.init();
  m_Modules.setColliModPtr(&m_Collision);
}

TEnemyBossBtfly::~TEnemyBossBtfly() {
  vrbAudio_release3d_keep_add_base(wingSoundHandle, false);
  wingSoundHandle = 0;
  if (miniManager != nullptr) {
    miniManager->boss = nullptr;
    miniManager->terminateRequest = true;
    miniManager = nullptr;
  }
  // Its virtual destructor unlinks it from the stage's receivers.
  delete eventModule;
  eventModule = nullptr;
}

void TEnemyBossBtfly::makeSwarm() {
  if (miniManager != nullptr) return;
  miniManager = new BtflyMiniManager(this);
  miniManager->bone(kFirstSwarm);
}

const _sMatrix34& TEnemyBossBtfly::rootWorldMatrix() const {
  const ov::_sTree* tree = m_Modules.m_SOModule.getTreeNum() > 0 ? m_Modules.m_SOModule.getTree(0) : nullptr;
  return tree != nullptr ? tree->mtxBase : m_mtxRoot;
}

_sMatrix34& TEnemyBossBtfly::rootWorldMatrix() {
  ov::_sTree* tree = m_Modules.m_SOModule.getTreeNum() > 0 ? m_Modules.m_SOModule.getTree(0) : nullptr;
  return tree != nullptr ? tree->mtxBase : m_mtxRoot;
}
