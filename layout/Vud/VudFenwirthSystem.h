// VudFenwirthSystem: the layout runtime's one system object. The bank manager
// creates it at start-up with the game's main scene manager
// (initialize(1, layer 8, null, 2048)) and adds the layout scene manager with
// its font manager (addSceneManager(layer 1, font manager, false, 0)); the
// main object deletes _pInstance at shutdown and clears it.
//
// Stand-in: what it leaves out. The scene managers and font managers are
// recorded in the system's two tables; no render environments, module
// registry, heap, text-table registry or deferred deletion exist, and the
// trunk draw hooks are not provided. The tables keep 48 entries; an add
// beyond them is refused with a console line.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

namespace ov {
class _sFontManager;
class _sSceneManager;
}  // namespace ov

class VudFenwirthSystem {
 public:
  static constexpr u32 kSceneManagers = 48;
  static constexpr u32 kDefaultDeferredDeleteSize = 512;

  // Stores the heap id in g_heapID, creates the system (a deferred-deletion
  // size of 0xFFFFFFFF means 512), stores it in _pInstance and returns it.
  static VudFenwirthSystem* initialize(u32 heapId, ov::_sSceneManager* sceneManager, ov::_sFontManager* fontManager,
                                       u32 deferredDeleteSize);

  // The first scene manager (when given) enters the tables at index 0.
  VudFenwirthSystem(u32 heapId, ov::_sSceneManager* sceneManager, u32 deferredDeleteSize,
                    ov::_sFontManager* fontManager);
  virtual ~VudFenwirthSystem() = default;
  VudFenwirthSystem(const VudFenwirthSystem&) = delete;
  VudFenwirthSystem& operator=(const VudFenwirthSystem&) = delete;

  // Appends the scene manager and its font manager to the tables.
  void addSceneManager(ov::_sSceneManager* sceneManager, ov::_sFontManager* fontManager, bool makeDefault,
                       u32 cameraId);

  u32 getSceneManagerCount() const { return m_ulCount; }
  ov::_sSceneManager* getSceneManager(u32 i) const { return i < m_ulCount ? m_pSceneManager[i] : nullptr; }
  ov::_sFontManager* getFontManager(u32 i) const { return i < m_ulCount ? m_pFontManager[i] : nullptr; }
  u32 getDeferredDeleteSize() const { return m_ulDeferredDeleteSize; }

  static VudFenwirthSystem* _pInstance;

 private:
  ov::_sSceneManager* m_pSceneManager[kSceneManagers] = {};
  ov::_sFontManager* m_pFontManager[kSceneManagers] = {};
  u32 m_ulCount = 0;
  u32 m_ulDeferredDeleteSize;
};

// The heap id given to VudFenwirthSystem::initialize.
extern u32 g_heapID;
