// _sSceneFrameBuffer: a render target. The first one made is the window
// itself: it creates the main GL context (g_hGLContext) on the window's
// visual and makes it current there; the scene set-up owns it as the primary
// frame buffer.
//
// Made with new and initialize, released with terminate (or the destructor)
// and delete by its owner. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/gl/GLHeaders.h"

namespace ov {

namespace _sSerial {
class _sTexture;
}

// The main GL context; null until the primary frame buffer makes it.
extern GLXContext g_hGLContext;

struct _sSceneFrameBufferDef {
  struct _sSceneFrameBufferParam {
    u32 width = 0;
    u32 height = 0;
    u32 samples = 0;      // multisample count, 0 for none
    u32 reserved = 0;     // not read
    u32 colorFormat = 0;  // _sScene::TEXTURE_FORMAT of an off-screen colour buffer
    u8 depthBits = 0;
    u8 stencilBits = 0;
    bool useFBO = false;
    _sSerial::_sTexture* colorTexture = nullptr;
    _sSerial::_sTexture* depthTexture = nullptr;
  };
};

class _sSceneFrameBuffer {
 public:
  using Param = _sSceneFrameBufferDef::_sSceneFrameBufferParam;

  // A drawable with its context: the window (display null) or a pbuffer.
  struct Drawable {
    GLXDrawable drawable = 0;
    Display* display = nullptr;
    GLXContext context = nullptr;
    u32 width = 0;
    u32 height = 0;
  };

  _sSceneFrameBuffer() = default;
  ~_sSceneFrameBuffer();
  _sSceneFrameBuffer(const _sSceneFrameBuffer&) = delete;
  _sSceneFrameBuffer& operator=(const _sSceneFrameBuffer&) = delete;

  // Creates the target; false (and a report through the diagnosis) on failure.
  // While no main context exists this makes the window's context; a direct
  // rendering context is required.
  bool initialize(Param* param);
  // Releases the context (the window's: g_hGLContext becomes null).
  void terminate();

  const Param& getParam() const { return m_param; }
  u32 getWidth() const { return m_param.width; }
  u32 getHeight() const { return m_param.height; }
  u32 getFrameBufferObject() const { return m_fbo; }
  const Drawable* getDrawable() const { return m_pDrawable; }

 private:
  bool createPBuffer(const Param& param);

  Param m_param{};
  u32 m_fbo = 0;
  Drawable* m_pDrawable = nullptr;
};

}  // namespace ov
