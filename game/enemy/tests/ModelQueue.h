// The game's main render layer as the enemy framework's model helpers see
// it: a bare scene manager with the window as its viewport, installed as the
// main object's layer 8, and the models it holds queued since the last
// clear. Header only.
//
//   enemytest::ModelQueue queue(main);   // main: the test's acpMain
//   batch.draw();
//   EXPECT_EQ(queue.models(), (std::vector<const ov::_sModel*>{batch.getVariant(2)}));
#pragma once

#include <algorithm>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

namespace enemytest {

class ModelQueue {
 public:
  explicit ModelQueue(acpMain& main) : m_main(main) {
    m_manager.createPacketList(ov::_sSceneManager::kDefaultPacketCapacity);
    m_manager.setViewport(0, 0, static_cast<s32>(ov::_sSystem::ulWindowSizeX),
                          static_cast<s32>(ov::_sSystem::ulWindowSizeY));
    m_previous = main.m_pSceneManager8;
    main.m_pSceneManager8 = &m_manager;
    clear();
  }
  ~ModelQueue() { m_main.m_pSceneManager8 = m_previous; }
  ModelQueue(const ModelQueue&) = delete;
  ModelQueue& operator=(const ModelQueue&) = delete;

  // Empties the layer and rewinds the packet pool, as a frame's draw does.
  void clear() {
    m_manager.ulPacketCount = 0;
    ov::_sScene::initializePacket();
  }
  // Each model with shapes queued, in the order first queued.
  std::vector<const ov::_sModel*> models() const {
    std::vector<const ov::_sModel*> out;
    for (u32 i = 0; i < m_manager.getPacketNumber(); ++i) {
      const ov::scenePacket* p = m_manager.getPacket(i);
      if (p->kind != ov::scenePacket::kShapeList) continue;
      if (std::find(out.begin(), out.end(), p->shape.model) == out.end()) out.push_back(p->shape.model);
    }
    return out;
  }
  ov::_sSceneManager& layer() { return m_manager; }

 private:
  acpMain& m_main;
  ov::_sSceneManager* m_previous = nullptr;
  ov::_sSceneManager m_manager;
};

}  // namespace enemytest
