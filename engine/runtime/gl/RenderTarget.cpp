// The switch between render targets, and copies from a target into a
// texture.
#include <vector>

#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/ScaledWindow.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace ov {

namespace {

bool isDepthFormat(u32 format) {
  return format == _sScene::TEXFMT_DEPTH16 || format == _sScene::TEXFMT_DEPTH32 ||
         format == _sScene::TEXFMT_DEPTH24 || format == _sScene::TEXFMT_DEPTH24_STENCIL8;
}

// The GLX display of a drawable record: a pbuffer's own, else the window's.
Display* displayOf(const _sSceneFrameBuffer::Drawable& record) {
  return record.display != nullptr ? record.display : g_pDisplay;
}

}  // namespace

_sSceneFrameBuffer* _sRender::getCurrentFrameBuffer() {
  return bk_pFrameBuffer != nullptr ? bk_pFrameBuffer : _sScene::_pPrimaryFrameBuffer;
}

void _sRender::setRenderTarget(_sSceneFrameBuffer* target, bool, bool reinitialize) {
  if (target == bk_pFrameBuffer) {
    return;
  }
  bk_pFrameBuffer = target;

  if (target != nullptr && target->getFrameBufferObject() != 0) {
    const u32 fbo = target->getFrameBufferObject();
    if (fbo != bk_fb) {
      g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, fbo);
      bk_fb = fbo;
    }
    // Every time: a texture swapped into the parameters takes effect here.
    _sRenderTextureInfo texture;
    if (readRenderTexture(target->getParam().colorTexture, &texture)) {
      g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                     texture.glTextureID, 0);
    }
    if (readRenderTexture(target->getParam().depthTexture, &texture)) {
      g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                                     texture.glTextureID, 0);
    }
    return;
  }

  _sSceneFrameBuffer* owner = target != nullptr ? target : _sScene::_pPrimaryFrameBuffer;
  if (owner == nullptr || owner->getDrawable() == nullptr) {
    return;
  }
  if (bk_fb != 0) {
    g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, windowFrameBuffer());
    bk_fb = 0;
  }
  const _sSceneFrameBuffer::Drawable& record = *owner->getDrawable();
  bool current = g_gl.glXGetCurrentContext() == record.context &&
                 g_gl.glXGetCurrentDrawable() == record.drawable;
  if (!current) {
    current = g_gl.glXMakeCurrent(displayOf(record), record.drawable, record.context) != 0;
  }
  if (current && reinitialize) {
    initializeRenderStatus();
    bk_pFrameBuffer = target;
  }
}

void _sSceneFrameBuffer::copyFrameToTexture(_sSerial::_sTexture* texture, u32 dstX, u32 dstY, u32 srcX, u32 srcY,
                                            u32 width, u32 height, bool ownedOnly) {
  _sRenderTextureInfo info;
  if (!readRenderTexture(texture, &info)) {
    return;
  }
  if (ownedOnly && (info.runtimeFlag & 0x04) == 0) {
    return;
  }

  // Make this target the source, remembering what to go back to.
  GLXContext previousContext = nullptr;
  GLXDrawable previousDrawable = 0;
  bool switched = false;
  _sSceneFrameBuffer* previousTarget = nullptr;
  if (m_pDrawable != nullptr) {
    previousContext = g_gl.glXGetCurrentContext();
    previousDrawable = g_gl.glXGetCurrentDrawable();
    if (previousContext != m_pDrawable->context || previousDrawable != m_pDrawable->drawable) {
      if (!g_gl.glXMakeCurrent(displayOf(*m_pDrawable), m_pDrawable->drawable, m_pDrawable->context)) {
        return;
      }
      switched = true;
    }
  } else if (m_fbo != 0) {
    previousTarget = _sRender::getCurrentFrameBuffer();
    _sRender::setRenderTarget(this, false, true);
  } else {
    return;  // never made: nothing to copy from
  }

  copyRegion(info, dstX, dstY, srcX, srcY, width, height);

  if (switched) {
    g_gl.glXMakeCurrent(g_pDisplay, previousDrawable, previousContext);
  } else if (m_fbo != 0) {
    _sRender::setRenderTarget(previousTarget, false, true);
  }
}

void _sSceneFrameBuffer::copyRegion(const _sRenderTextureInfo& texture, u32 dstX, u32 dstY, u32 srcX, u32 srcY,
                                    u32 width, u32 height) const {
  _sRender::forgetStencilContents();  // the texture may be another target's stencil
  // Top-left coordinates to GL's bottom-left ones.
  const GLint x = static_cast<GLint>(srcX);
  const GLint y = static_cast<GLint>(m_param.height) - static_cast<GLint>(srcY) - static_cast<GLint>(height);
  const GLint toX = static_cast<GLint>(dstX);
  const GLint toY = static_cast<GLint>(texture.height) - static_cast<GLint>(dstY) - static_cast<GLint>(height);
  const GLsizei w = static_cast<GLsizei>(width);
  const GLsizei h = static_cast<GLsizei>(height);
  g_gl.glBindTexture(GL_TEXTURE_2D, texture.glTextureID);
  if (g_glh_helper.has(GLCap::copy_texture)) {
    g_gl.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, x, y, w, h);
    return;
  }

  // Without copies inside the driver: read the region back and upload it,
  // in a pixel type that keeps every bit of the texture's format.
  if (width == 0 || height == 0 || width > m_param.width || height > m_param.height) {
    _sDebug::putConsole("[_sSceneFrameBuffer] err: copy of %u x %u from a %u x %u target refused.\n", width, height,
                        m_param.width, m_param.height);
    return;
  }
  GLenum format = GL_RGBA;
  GLenum type = GL_FLOAT;
  if (texture.format == _sScene::TEXFMT_DEPTH24_STENCIL8) {
    format = GL_DEPTH_STENCIL_EXT;
    type = GL_UNSIGNED_INT_24_8_EXT;
  } else if (isDepthFormat(texture.format)) {
    format = GL_DEPTH_COMPONENT;
  }
  std::vector<GLfloat> pixels(static_cast<size_t>(width) * height * 4u);
  // Every pixel type here is 4 bytes (a float per channel, or a packed
  // word), so rows need no alignment padding.
  g_gl.glReadPixels(x, y, w, h, format, type, pixels.data());
  g_gl.glTexSubImage2D(GL_TEXTURE_2D, 0, toX, toY, w, h, format, type, pixels.data());
}

}  // namespace ov
