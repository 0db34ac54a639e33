// A collision world for the grid and module tests: the game task system
// with the collision managers in it, the centre at the origin, the console
// collected, and helpers that read the cells.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Matrix.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tests/CollisionFixtures.h"
#include "game/shell/TaskSystem.h"

namespace vrtest {

using M34 = ov::_sSerial::_sMatrix34;

class CollisionWorld : public CollisionConsole {
 protected:
  void SetUp() override {
    CollisionConsole::SetUp();
    ov::_sIdManager::initialize();
    m_base = new _acpTaskManager;
    m_base->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
  }
  void TearDown() override {
    delete_CollisionManager();
    delete m_base;
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    CollisionConsole::TearDown();
  }

  // The cells, in index order, whose lists hold a link of the module (once
  // per link).
  static std::vector<int> cellsOf(const VRBCollisionModule* module) {
    std::vector<int> cells;
    VRBCollisionManager* grid = g_pCollisionManager;
    for (int i = 0; grid != nullptr && i < grid->getHeadNum(); ++i) {
      for (const VRBCollisionLink* l = grid->getHead(i)->m_pNext; l != nullptr; l = l->m_pNext) {
        if (l->m_pModule == module) cells.push_back(i);
      }
    }
    return cells;
  }
  // The cells in the order the module's entries linked them.
  static std::vector<int> linkOrder(const VRBCollisionGridModule& module) {
    std::vector<int> cells;
    VRBCollisionManager* grid = g_pCollisionManager;
    for (int e = 0; e < module.m_iDataNum; ++e) {
      const VRBCollisionGridModule::SData& entry = module.m_pData[e];
      for (int k = 0; k < entry.m_iLinkNum; ++k) {
        for (int i = 0; i < grid->getHeadNum(); ++i) {
          for (const VRBCollisionLink* l = grid->getHead(i)->m_pNext; l != nullptr; l = l->m_pNext) {
            if (l == &entry.m_Link[k]) cells.push_back(i);
          }
        }
      }
    }
    return cells;
  }

  static M34 placed(f32 scale, f32 x, f32 y, f32 z) {
    return M34{{{scale, 0, 0, x}, {0, scale, 0, y}, {0, 0, scale, z}}};
  }

  _acpTaskManager* m_base = nullptr;
};

}  // namespace vrtest
