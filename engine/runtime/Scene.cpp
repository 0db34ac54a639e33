// _sScene's tables and the start and stop of the graphics and the scene.
#include "engine/runtime/Scene.h"

#include <cstdio>
#include <cstdlib>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/ScaledWindow.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

// Holds the storage of _sScene's static tables and brings graphics, scene and shaders up and down.
// initializeGraph goes from the window to the frame buffer, extensions, scaling and frame pacing,
// and a failure on that path ends in failGraphicsStart, which undoes what was made. The tables
// hold plain pointers; terminate ends what they point to through release steps installed from
// outside. initializeShader consults g_glh_helper, which initializeGraph sets up, so it has to
// come after it.
_sSerial::_sSceneDatabase* _sScene::pSceneDatabaseList[kSceneDatabaseSlots] = {};
_sScene::SceneDatabaseMap* _sScene::pMapSceneDatabase = nullptr;
_sSceneManager* _sScene::pSceneManagerList[kSceneManagers] = {};
_sLight* _sScene::pLightList[kLights] = {};
_sSceneManager* _sScene::pCurrentSceneManager = nullptr;
_sShaderManager* _sScene::pShaderManager = nullptr;
_sSceneFrameBuffer* _sScene::_pPrimaryFrameBuffer = nullptr;
bool _sScene::_bIsUseFBO = true;
u32 _sScene::ulFSAASample = 0;
u32 _sScene::ulFSAASampleQuality = 0;
_sScene::CallbackProc _sScene::pPreSceneCallbackProc = nullptr;
void* _sScene::pPreSceneCallbackData = nullptr;
_sScene::CallbackProc _sScene::pPostSceneCallbackProc = nullptr;
void* _sScene::pPostSceneCallbackData = nullptr;
bool _sScene::bPacketOverflow = false;
bool _sScene::bPacketOverflowIgnore = false;
f32 _sScene::fTextureLODBiasBase = 0.0f;
f32 _sScene::fZBufferFar = 1.0f;
f32 _sScene::fZBufferNear = 0.0f;
u32 _sScene::nOldRate = 0;
_sScene::SceneDatabaseRelease _sScene::pSceneDatabaseRelease = nullptr;
_sScene::SceneManagerRelease _sScene::pSceneManagerRelease = nullptr;

bool g_bUseUserVideoSyncControl = false;

namespace {

void releasePrimaryFrameBuffer() {
  if (_sScene::_pPrimaryFrameBuffer == nullptr) {
    return;
  }
  // The scaled window is ended first, while the frame buffer and the context that goes with it
  // still exist.
  endScaledWindow();
  _sScene::_pPrimaryFrameBuffer->terminate();
  delete _sScene::_pPrimaryFrameBuffer;
  _sScene::_pPrimaryFrameBuffer = nullptr;
  _sDebug::putConsole("destroied PrimraryFrameBuffer\n");
}

// A failed start leaves nothing open: the engine will not run, and main then
// has no window or display to take down.
void failGraphicsStart(const char* why) {
  vud::Platform::diagnosis(vud::EL_ERROR, "[_sScene] err: graphics start failed: %s.\n", why);
  // Only the pointer is kept, so the text must outlive the call; the callers here pass string
  // literals.
  g_pStartFailure = why;
  releasePrimaryFrameBuffer();
  if ((_sSystem::ulFlags & _sSystem::FLAG_FULL_SCREEN) != 0) {
    sWinProc_ChangeNormalScreen();
  }
  // Comes after the frame buffer and the screen mode because it closes the display and sets
  // g_pDisplay to null.
  sWinProc_CloseWindow();
  _sSystem::ulFlags |= _sSystem::kStartFailedFlags;
}

}  // namespace

void _sScene::initializeGraph(_sSceneInitParam*) {
  g_pStartFailure = nullptr;
  if (!sWinProc_MakeWindow()) {
    failGraphicsStart("no window");
    return;
  }
  g_hGLContext = nullptr;

  _sSceneFrameBuffer* primary = new _sSceneFrameBuffer;
  _sSceneFrameBuffer::Param param;
  param.width = _sSystem::ulWindowSizeX;
  param.height = _sSystem::ulWindowSizeY;
  param.samples = ulFSAASample;
  param.colorFormat = TEXFMT_RGBA8;
  param.depthBits = 24;
  param.stencilBits = 8;
  param.useFBO = false;
  if (primary == nullptr || !primary->initialize(&param)) {
    // primary is not yet in _pPrimaryFrameBuffer, so failGraphicsStart would not find it; it has
    // to be deleted here.
    delete primary;
    failGraphicsStart("no GL context on the window");
    return;
  }
  _pPrimaryFrameBuffer = primary;

  g_glh_helper.init_extensions();
  _sRender::initializeRenderStatus();
  // A window smaller than the frame shows it scaled; the engine draws at the
  // frame's size all the same.
  if (!beginScaledWindow(_sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY, static_cast<u32>(g_WindowWidth),
                         static_cast<u32>(g_WindowHeight))) {
    failGraphicsStart("no way to scale the picture into a window that fits the screen");
    return;
  }

  const GLEntryPoints& gl = g_gl;
  const bool stencilClear = (_sSystem::ulFlags & _sSystem::FLAG_NO_STENCIL_CLEAR) == 0;
  for (int i = 0; i < 2; ++i) {
    gl.glClearDepth(1.0);
    if (stencilClear) {
      gl.glClearStencil(0);
    }
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT |
               (stencilClear ? GL_STENCIL_BUFFER_BIT : 0));
  }

  if (!g_glh_helper.has(GLCap::shader_objects) ||
      !g_glh_helper.has(GLCap::vertex_shader) ||
      !g_glh_helper.has(GLCap::fragment_shader)) {
    failGraphicsStart("the driver offers no GLSL shader objects, vertex or fragment shaders");
    return;
  }

  if (ulFSAASample != 0 && g_glh_helper.has(GLCap::NV_multisample_filter_hint)) {
    applyMultisampleFilterHint();
  }

  // Only the presence of the variable counts, not its value: __GL_SYNC_TO_VBLANK=0 does not turn
  // on the engine's own wait either.
  if (std::getenv("__GL_SYNC_TO_VBLANK") == nullptr) {
    g_bUseUserVideoSyncControl = true;
  }
  if (!g_bUseUserVideoSyncControl && g_glh_helper_glx.has(GLXCap::swap_control)) {
    gl.glXSwapIntervalSGI(static_cast<int>(_sSystem::ulIntervalCount));
    // waitMain compares the interval with this value to see whether GLX has to be told again.
    nOldRate = _sSystem::ulIntervalCount;
  }

  if ((_sSystem::ulFlags & _sSystem::FLAG_PRIMITIVE_RESTART) != 0 &&
      g_glh_helper.has(GLCap::NV_primitive_restart)) {
    gl.glEnableClientState(GL_PRIMITIVE_RESTART_NV);
    // 0xFFFF is the highest 16-bit index: one index list can hold several strips cut by it, and
    // vertex 65535 cannot be drawn through such a list.
    gl.glPrimitiveRestartIndexNV(0xFFFF);
  }

  // Set last: waitFrame returns at once while this flag is clear, so graphics that are only half
  // started do not reach the buffer swap.
  _sSystem::ulFlags |= _sSystem::FLAG_GRAPHICS_READY;
}

// Unlike failGraphicsStart, this leaves the window and the display open; sWinProc_CloseWindow has
// to be called for them.
void _sScene::terminateGraph() {
  releasePrimaryFrameBuffer();
  if ((_sSystem::ulFlags & _sSystem::FLAG_FULL_SCREEN) != 0) {
    sWinProc_ChangeNormalScreen();
  }
  g_glh_helper.term_extensions();
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_GRAPHICS_READY);
}

// Forgets the old table entries without releasing them, so terminate has to run first if any are
// still registered. Only the name map is deleted and made anew.
void _sScene::initialize() {
  for (auto& slot : pSceneDatabaseList) slot = nullptr;
  for (auto& slot : pSceneManagerList) slot = nullptr;
  for (auto& slot : pLightList) slot = nullptr;
  pCurrentSceneManager = nullptr;
  delete pMapSceneDatabase;
  pMapSceneDatabase = new SceneDatabaseMap;
  initializePacket();
}

void _sScene::terminate() {
  for (u32 n = 0; n < kSceneManagers; ++n) {
    if (pSceneManagerList[n] == nullptr) continue;
    if (pSceneManagerRelease != nullptr) {
      pSceneManagerRelease(pSceneManagerList[n]);
    } else {
      vud::Platform::diagnosis(vud::EL_ERROR, "[_sScene] err: scene manager %u is still registered, but no scene "
                               "manager library is installed to end it.\n", n);
    }
    // The slot is emptied after the release step has run, so the step still finds the manager in
    // the list.
    pSceneManagerList[n] = nullptr;
  }
  // An installed step has to empty the slots itself; the loop that sets them to null runs only
  // without one.
  if (pSceneDatabaseRelease != nullptr) {
    pSceneDatabaseRelease();
  } else {
    for (u32 slot = 0; slot < kSceneDatabaseSlots; ++slot) {
      if (pSceneDatabaseList[slot] == nullptr) continue;
      vud::Platform::diagnosis(vud::EL_ERROR, "[_sScene] err: slot %u still holds a scene database, but no scene "
                               "database library is installed to release it.\n", slot);
      pSceneDatabaseList[slot] = nullptr;
    }
  }
  if (pMapSceneDatabase != nullptr) {
    pMapSceneDatabase->clear();
    delete pMapSceneDatabase;
    // Null keeps a second terminate away from the deleted map and makes the delete in initialize
    // harmless.
    pMapSceneDatabase = nullptr;
  }
}

// A failed start keeps the manager with what it loaded: the program runs
// without data, and every lookup copes with a missing shader.
void _sScene::initializeShader() {
  if (!g_glh_helper.has(GLCap::shader_objects)) {
    return;
  }
  _sShaderManager* manager = new _sShaderManager;
  if (manager == nullptr) {
    return;
  }
  // Stored before initialize runs, so that a failed start leaves the manager in place for
  // terminateShader to end.
  pShaderManager = manager;
  if (manager->initialize()) {
    return;
  }
  _sDebug::putConsole("_sScene::initializeShader() shader initialize failed.");
  const char* dir = std::getenv("VUD_DIR");
  const char* failed = manager->getFailedPath();
  char report[1400];
  std::snprintf(report, sizeof(report),
                "[_sScene] err: the shaders did not start: [%s] failed (VUD_DIR=%s); going on with %u vertex "
                "programs, %u pixel programs and %u shaders.\n",
                failed[0] != 0 ? failed : "the shader-compiler context", dir != nullptr ? dir : "(unset)",
                manager->getVertexShaderNumber(), manager->getPixelShaderNumber(), manager->getShaderNumber());
  std::fputs(report, stderr);
  // Goes through "%s" because the paths in the report may contain percent signs.
  _sDebug::putConsole("%s", report);
}

void _sScene::terminateShader() {
  if (pShaderManager == nullptr) {
    return;
  }
  pShaderManager->terminate();
  delete pShaderManager;
  pShaderManager = nullptr;
}

void _sScene::setSceneDatabase(u32 slot, _sSerial::_sSceneDatabase* database) {
  if (slot < kSceneDatabaseSlots) {
    pSceneDatabaseList[slot] = database;
  }
}

// Null takes the step out again, and terminate then falls back to reporting; passing the returned
// step in later restores it.
_sScene::SceneManagerRelease _sScene::setSceneManagerRelease(SceneManagerRelease release) {
  SceneManagerRelease previous = pSceneManagerRelease;
  pSceneManagerRelease = release;
  return previous;
}

_sScene::SceneDatabaseRelease _sScene::setSceneDatabaseRelease(SceneDatabaseRelease release) {
  SceneDatabaseRelease previous = pSceneDatabaseRelease;
  pSceneDatabaseRelease = release;
  return previous;
}

// The value is stored even when the driver lacks the hint, so getFSAASampleQuality returns it
// either way.
void _sScene::setFSAASampleQuality(u32 quality) {
  ulFSAASampleQuality = quality;
  if (g_glh_helper.has(GLCap::NV_multisample_filter_hint)) {
    applyMultisampleFilterHint();
  }
}

void _sScene::applyMultisampleFilterHint() {
  GLenum mode = GL_DONT_CARE;
  // Quality 0 gives GL_FASTEST and 1 GL_NICEST; 2 and above keep GL_DONT_CARE and leave a message
  // on the console.
  if (ulFSAASampleQuality == 0) {
    mode = GL_FASTEST;
  } else if (ulFSAASampleQuality == 1) {
    mode = GL_NICEST;
  } else {
    _sDebug::putConsole("%s(%d) default GL_DONT_CARE selected\n", "src/scene/opengl/ov_scene_gl",
                        __LINE__);
  }
  g_gl.glHint(GL_MULTISAMPLE_FILTER_HINT_NV, mode);
}

}  // namespace ov
