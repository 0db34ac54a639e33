#include "layout/Vud/VudFenwirthSystem.h"

#include "engine/core/Debug.h"

VudFenwirthSystem* VudFenwirthSystem::_pInstance = nullptr;
u32 g_heapID = 0;

VudFenwirthSystem* VudFenwirthSystem::initialize(u32 heapId, ov::_sSceneManager* sceneManager,
                                                 ov::_sFontManager* fontManager, u32 deferredDeleteSize) {
  g_heapID = heapId;
  const u32 size = deferredDeleteSize == 0xFFFFFFFFu ? kDefaultDeferredDeleteSize : deferredDeleteSize;
  _pInstance = new VudFenwirthSystem(heapId, sceneManager, size, fontManager);
  return _pInstance;
}

VudFenwirthSystem::VudFenwirthSystem(u32, ov::_sSceneManager* sceneManager, u32 deferredDeleteSize,
                                     ov::_sFontManager* fontManager)
    : m_ulDeferredDeleteSize(deferredDeleteSize) {
  if (sceneManager != nullptr) {
    m_pSceneManager[0] = sceneManager;
    m_pFontManager[0] = fontManager;
    m_ulCount = 1;
  }
}

void VudFenwirthSystem::addSceneManager(ov::_sSceneManager* sceneManager, ov::_sFontManager* fontManager, bool,
                                        u32) {
  if (m_ulCount >= kSceneManagers) {
    ov::_sDebug::putConsole("[Fnk][Err] VudFenwirthSystem::addSceneManager: the table holds %u scene managers",
                            kSceneManagers);
    return;
  }
  m_pSceneManager[m_ulCount] = sceneManager;
  m_pFontManager[m_ulCount] = fontManager;
  ++m_ulCount;
}
