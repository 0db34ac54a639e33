// _sSceneFrameBuffer: a render target. The first one made is the window
// itself: it creates the main GL context (g_hGLContext) on the window's
// visual and makes it current there; the scene set-up owns it as the primary
// frame buffer. Every later one is a framebuffer object with a colour and/or
// depth texture attached, or a GLX pbuffer with its own context that shares
// objects with the main one (so textures made anywhere can be attached or
// sampled everywhere).
//
// _sRender::setRenderTarget (Render.h) switches between targets;
// copyFrameToTexture copies a region of a target into a texture.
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
    u32 colorFormat = 0;  // _sScene::TEXTURE_FORMAT of a pbuffer's colour buffer
    u8 depthBits = 0;
    u8 stencilBits = 0;
    bool useFBO = false;
    // Attached to a framebuffer object; each must already have its GL
    // texture (_sScene::createRenderTexture). May be null.
    _sSerial::_sTexture* colorTexture = nullptr;
    _sSerial::_sTexture* depthTexture = nullptr;
  };
};

// What a render target reads of a texture record. The texture records live
// in a folder above this one (engine/database), which installs the reader
// when its library starts; without it, frame buffers work without textures
// and say so when one is given.
struct _sRenderTextureInfo {
  u32 glTextureID = 0;  // 0: no GL texture
  u32 width = 0;        // texels
  u32 height = 0;
  u32 format = 0;       // _sScene::TEXTURE_FORMAT
  u8 runtimeFlag = 0;   // bit 0x04: the record owns its GL texture
};
using RenderTextureReader = void (*)(const _sSerial::_sTexture* texture, _sRenderTextureInfo* info);
// Installs the reader (null removes it); returns the one it replaces.
RenderTextureReader setRenderTextureReader(RenderTextureReader reader);
// Fills *info for a texture. False, with a report, when no reader is
// installed; false without one for a null texture.
bool readRenderTexture(const _sSerial::_sTexture* texture, _sRenderTextureInfo* info);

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

  // Creates the target; false for a null parameter and when nothing could be
  // made (with a report through the diagnosis). While no main context exists
  // this makes the window's context (a direct rendering context is
  // required). A framebuffer object is made when the parameters ask for one,
  // the driver has framebuffer objects with packed depth and stencil,
  // _sScene::_bIsUseFBO is on and no multisampling is asked; otherwise, or
  // when the object is not complete, a pbuffer is made and the stored
  // parameters say useFBO false. A float colour format never gets
  // multisampling. No pbuffer configuration at all for the request is fatal:
  // the process ends with status -1 and a message.
  bool initialize(Param* param);
  // Releases the framebuffer object, or the drawable and its context (the
  // window's: g_hGLContext becomes null). A target that is current is left
  // first for the primary frame buffer.
  void terminate();

  // Copies the width x height region whose top-left corner is (srcX, srcY)
  // in this target to (dstX, dstY) in the texture, both in top-left
  // coordinates, at level 0. Nothing for a null texture, or when ownedOnly
  // is set and the texture does not own its GL texture. The current target
  // and context are restored afterwards.
  void copyFrameToTexture(_sSerial::_sTexture* texture, u32 dstX, u32 dstY, u32 srcX, u32 srcY, u32 width,
                          u32 height, bool ownedOnly);
  // True when the bound framebuffer object is complete; an unsupported or
  // incomplete one is reported on the console.
  static bool checkFrameBufferStatus();

  const Param& getParam() const { return m_param; }
  u32 getWidth() const { return m_param.width; }
  u32 getHeight() const { return m_param.height; }
  u32 getFrameBufferObject() const { return m_fbo; }
  const Drawable* getDrawable() const { return m_pDrawable; }

 private:
  bool createFrameBuffer(const Param& param);
  bool createPBuffer(Param& param);
  bool createWindowContext(const Param& param);
  void releaseFrameBuffer();
  void releaseDrawable();
  void copyRegion(const _sRenderTextureInfo& texture, u32 dstX, u32 dstY, u32 srcX, u32 srcY, u32 width,
                  u32 height) const;

  Param m_param{};
  u32 m_fbo = 0;
  Drawable* m_pDrawable = nullptr;
};

}  // namespace ov
