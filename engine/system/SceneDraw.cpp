// The frame's draw phase: the scene callbacks around the scene managers,
// which draw what the game queued in the previous frame, and the debug text
// overlay.
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/text/Fix.h"

namespace ov {

void _sScene::execute() {
  // Without a context there is nothing to draw into (a failed start still
  // runs one frame of the main loop).
  if ((_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY) == 0) {
    return;
  }
  if (pPreSceneCallbackProc != nullptr) {
    pPreSceneCallbackProc(pPreSceneCallbackData);
  }
  bPacketOverflow = false;
  // Scene manager 47 draws first and 0 last; a manager whose list was not
  // begun in the game phase is skipped.
  for (u32 n = kSceneManagers; n-- > 0;) {
    _sSystem::ulSceneGraphTime[n] = 0;
    _sSceneManager* manager = pSceneManagerList[n];
    if (manager == nullptr || !manager->isBeginPacketList()) continue;
    const u32 start = _sSystem::getTimeHighPrec();
    pCurrentSceneManager = manager;
    manager->executePacketList();
    manager->initializePacketList();
    _sSystem::ulSceneGraphTime[n] = _sSystem::getTimeHighPrec() - start;
  }
  _sFix::execute();
  pCurrentSceneManager = nullptr;
  _sPrimitive::reset();
  _sRender::setRenderTarget(nullptr, false, false);
  _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
  initializePacket();
  if (pPostSceneCallbackProc != nullptr) {
    pPostSceneCallbackProc(pPostSceneCallbackData);
  }
}

}  // namespace ov
