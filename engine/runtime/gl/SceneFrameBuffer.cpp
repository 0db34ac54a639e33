// Render targets: the primary frame buffer with the main context, and the
// switch between targets.
#include "engine/runtime/gl/SceneFrameBuffer.h"

#include <cstdio>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"

namespace ov {

GLXContext g_hGLContext = nullptr;

_sSceneFrameBuffer::~_sSceneFrameBuffer() { terminate(); }

bool _sSceneFrameBuffer::initialize(Param* param) {
  if (param == nullptr) {
    return false;
  }
  Param wanted = *param;
  if (wanted.useFBO && g_glh_helper.has(GLCap::packed_depth_stencil) &&
      (!_sScene::_bIsUseFBO || wanted.samples != 0)) {
    _sDebug::putConsole("!!! ignore DirectTextureRendering !!!!\n");
  }
  // Framebuffer objects need render textures; until a target can have them,
  // every target takes the drawable path, as after a failed framebuffer object.
  wanted.useFBO = false;
  if (!createPBuffer(wanted)) {
    return false;
  }
  m_param = wanted;
  return true;
}

bool _sSceneFrameBuffer::createPBuffer(const Param& param) {
  terminate();
  if (g_hGLContext != nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: off-screen targets are not available.\n");
    return false;
  }

  // The first target is the window, with the context the whole engine uses.
  if (g_pDisplay == nullptr || g_hWin == 0) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: no window for the main GL context.\n");
    return false;
  }
  XVisualInfo* visual = fgChooseVisual();
  if (visual == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: no GLX visual for the window.\n");
    return false;
  }
  GLXContext context = g_gl.glXCreateContext(g_pDisplay, visual, nullptr, True);
  XFree(visual);
  if (context == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: glXCreateContext failed.\n");
    return false;
  }
  // An indirect context renders through the X server: far too slow for a
  // frame every vertical blank, and without the extensions the engine needs.
  if (!g_gl.glXIsDirect(g_pDisplay, context)) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: the GL context is indirect; a direct "
                             "rendering context is required.\n");
    g_gl.glXDestroyContext(g_pDisplay, context);
    return false;
  }
  if (!g_gl.glXMakeCurrent(g_pDisplay, g_hWin, context)) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: glXMakeCurrent on the window failed.\n");
    g_gl.glXDestroyContext(g_pDisplay, context);
    return false;
  }
  m_pDrawable = new Drawable;
  if (m_pDrawable == nullptr) {
    g_gl.glXMakeCurrent(g_pDisplay, 0, nullptr);
    g_gl.glXDestroyContext(g_pDisplay, context);
    return false;
  }
  g_hGLContext = context;
  m_pDrawable->drawable = g_hWin;
  m_pDrawable->display = nullptr;
  m_pDrawable->context = context;
  m_pDrawable->width = param.width;
  m_pDrawable->height = param.height;
  _sDebug::putConsole("create PBuffer (%d x %d)\n", param.width, param.height);
  return true;
}

void _sSceneFrameBuffer::terminate() {
  if (m_pDrawable == nullptr) {
    return;
  }
  _sDebug::putConsole("_sSceneFrameBuffer::destroyPBuffer:\n");
  _sDebug::putConsole("before call glXDestroyContext\n");
  if (m_pDrawable->display == nullptr && g_hGLContext != nullptr) {
    if (g_pDisplay != nullptr) {
      g_gl.glXMakeCurrent(g_pDisplay, 0, nullptr);
      g_gl.glXDestroyContext(g_pDisplay, g_hGLContext);
    }
    g_hGLContext = nullptr;
  }
  if (_sRender::bk_pFrameBuffer == this) {
    _sRender::bk_pFrameBuffer = nullptr;
  }
  delete m_pDrawable;
  m_pDrawable = nullptr;
}

_sSceneFrameBuffer* _sRender::getCurrentFrameBuffer() {
  return bk_pFrameBuffer != nullptr ? bk_pFrameBuffer : _sScene::_pPrimaryFrameBuffer;
}

void _sRender::setRenderTarget(_sSceneFrameBuffer* target, bool, bool reinitialize) {
  if (target == bk_pFrameBuffer) {
    return;
  }
  bk_pFrameBuffer = target;

  _sSceneFrameBuffer* owner = target != nullptr ? target : _sScene::_pPrimaryFrameBuffer;
  if (owner == nullptr || owner->getDrawable() == nullptr) {
    return;
  }
  const _sSceneFrameBuffer::Drawable& record = *owner->getDrawable();
  bool current = g_gl.glXGetCurrentContext() == record.context &&
                 g_gl.glXGetCurrentDrawable() == record.drawable;
  if (!current) {
    Display* display = record.display != nullptr ? record.display : g_pDisplay;
    current = g_gl.glXMakeCurrent(display, record.drawable, record.context) != 0;
  }
  if (current && reinitialize) {
    initializeRenderStatus();
    bk_pFrameBuffer = target;
  }
}

}  // namespace ov
