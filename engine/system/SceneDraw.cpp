// The frame's draw phase: the scene callbacks around the scene managers and
// the debug text overlay.
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/Render.h"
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
  // Scene manager 47 draws first and 0 last.
  for (u32 n = kSceneManagers; n-- > 0;) {
    _sSystem::ulSceneGraphTime[n] = 0;
  }
  _sFix::execute();
  pCurrentSceneManager = nullptr;
  _sRender::setRenderTarget(nullptr, false, false);
  _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
  if (pPostSceneCallbackProc != nullptr) {
    pPostSceneCallbackProc(pPostSceneCallbackData);
  }
}

}  // namespace ov
