// The frame's bracket, its scene callbacks and the frame wait.
#include <time.h>

#include "engine/runtime/DrawOnRequest.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/ScaledWindow.h"

namespace ov {

// Closes a frame: waitFrame counts it, waits through waitMain, shows it with the buffer swap and
// takes its times. waitMain picks one of three ways: the engine's own wait for the vertical blank,
// the driver's swap interval, or a short sleep. Both rely on initializeGraph having run.
u32 _sScene::beginGraph() { return _sSystem::ulFlags; }

u32 _sScene::endGraph() { return _sSystem::ulFlags; }

void _sScene::setPreSceneCallBack(CallbackProc proc, void* data) {
  pPreSceneCallbackProc = proc;
  pPreSceneCallbackData = data;
}

void _sScene::setPostSceneCallBack(CallbackProc proc, void* data) {
  pPostSceneCallbackProc = proc;
  pPostSceneCallbackData = data;
}

void _sScene::waitFrame() {
  if ((_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY) == 0) {
    return;
  }
  ++_sSystem::ulCount;
  // Both times start at the end of the previous frame: if that was 100 and the clock reads 108
  // here and 116 after pacing, ulPrevCPUTime is 8 and ulPrevGPUTime 16, the first 8 included.
  _sSystem::ulPrevCPUTime = _sSystem::getTimeHighPrec() - _sSystem::ulWaitFrameEndTime;
  if (_sDrawOnRequest::frameShown()) {
    waitMain();
    presentScaledWindow();
    g_gl.glXSwapBuffers(g_pDisplay, g_hWin);
  }
  // The next frame's first clear is made in full whatever came before (a
  // frame not drawn made none).
  _sRender::forgetStencilContents();
  _sDrawOnRequest::paceFrame(_sSystem::ulIntervalCount);
  _sSystem::ulPrevGPUTime = _sSystem::getTimeHighPrec() - _sSystem::ulWaitFrameEndTime;
  _sSystem::ulWaitFrameEndTime = _sSystem::getTimeHighPrec();
}

void _sScene::waitMain() {
  const u32 interval = _sSystem::ulIntervalCount;
  if (g_bUseUserVideoSyncControl && g_glh_helper_glx.has(GLXCap::video_sync)) {
    unsigned int counter = 0;
    // Returns when the blank counter divided by the interval leaves 0: interval 2 waits for an
    // even count.
    g_gl.glXWaitVideoSyncSGI(static_cast<int>(interval), 0, &counter);
    return;
  }
  if (!g_bUseUserVideoSyncControl && g_glh_helper_glx.has(GLXCap::swap_control)) {
    // The driver paces the swap.
    if (interval != nOldRate) {
      // The SGI swap control refuses an interval of 0, so 1 is given instead.
      u32 rate = interval != 0 ? interval : 1;
      g_gl.glXSwapIntervalSGI(static_cast<int>(rate));
      nOldRate = rate;
    }
    return;
  }
  const u32 noSleep = _sSystem::FLAG_FULL_SCREEN | _sSystem::FLAG_NO_FRAME_SLEEP;
  if ((_sSystem::ulFlags & noSleep) != 0 || interval == 0 ||
      (_sSystem::ulFlags & _sSystem::FLAG_NO_MILLISECOND_SLEEP) != 0) {
    return;
  }
  // One million nanoseconds, 1 ms, whatever the interval.
  timespec pause{0, 1000000};
  nanosleep(&pause, nullptr);
}

}  // namespace ov
