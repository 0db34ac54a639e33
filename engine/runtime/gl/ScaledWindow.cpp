// The off-screen frame of a scaled window and its stretch into the window.
#include "engine/runtime/gl/ScaledWindow.h"

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace ov {

namespace {

// Lets a frame of one size be drawn off-screen and stretched into a window of another.
// beginScaledWindow builds a framebuffer with a colour and a packed depth-stencil texture and
// keeps it in g_scaled; windowFrameBuffer then gives its name to code that wants to draw to the
// window, and presentScaledWindow blits the colour across. endScaledWindow releases it all. An fbo
// of 0 means that no scaling is active, and presenting then does nothing.
struct Scaled {
  u32 fbo = 0;
  u32 colour = 0;
  u32 depthStencil = 0;
  u32 frameWidth = 0, frameHeight = 0;
  u32 windowWidth = 0, windowHeight = 0;
};
constinit Scaled g_scaled;

// Blits come with the ARB framebuffer objects (and GL 3.0) or on their own.
bool hasBlit() {
  const char* extensions = g_glh_helper.getExtensionString();
  return hasExtensionName(extensions, "GL_EXT_framebuffer_blit") ||
         hasExtensionName(extensions, "GL_ARB_framebuffer_object") || g_glh_helper.getGLVersion() >= 0x0300;
}

// The linear minification filter matters: GL's default one expects mip levels, and a texture with
// level 0 alone would be incomplete. The null data pointer reserves storage with undefined
// contents. The 2D texture binding of the active unit ends up as 0.
u32 makeTexture(GLint internal, u32 width, u32 height, GLenum format, GLenum type) {
  GLuint name = 0;
  g_gl.glGenTextures(1, &name);
  g_gl.glBindTexture(GL_TEXTURE_2D, name);
  g_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  g_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  g_gl.glTexImage2D(GL_TEXTURE_2D, 0, internal, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, format,
                    type, nullptr);
  g_gl.glBindTexture(GL_TEXTURE_2D, 0);
  return name;
}

}  // namespace

// True means that drawing can go on, either unscaled at equal sizes or through the new
// framebuffer, which is then left bound.
bool beginScaledWindow(u32 frameWidth, u32 frameHeight, u32 windowWidth, u32 windowHeight) {
  endScaledWindow();
  // bk_fb is 0 for the window with or without scaling, so the stencil record in _sRender could not
  // tell the old buffer from the new one.
  _sRender::forgetStencilContents();
  if (frameWidth == windowWidth && frameHeight == windowHeight) {
    return true;
  }
  if (!g_glh_helper.has(GLCap::framebuffer_object) || !g_glh_helper.has(GLCap::packed_depth_stencil) || !hasBlit()) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sScene] err: the window is %u x %u, smaller than the %u x %u frame, "
                             "and the driver has no framebuffer objects with packed depth and stencil and blits to "
                             "scale the frame into it.\n", windowWidth, windowHeight, frameWidth, frameHeight);
    return false;
  }
  Scaled s;
  s.frameWidth = frameWidth;
  s.frameHeight = frameHeight;
  s.windowWidth = windowWidth;
  s.windowHeight = windowHeight;
  s.colour = makeTexture(GL_RGBA8, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE);
  s.depthStencil =
      makeTexture(GL_DEPTH24_STENCIL8_EXT, frameWidth, frameHeight, GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT);
  g_gl.glGenFramebuffersEXT(1, &s.fbo);
  g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, s.fbo);
  g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, s.colour, 0);
  g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, s.depthStencil, 0);
  // The same texture serves depth and stencil, since its format packs both into one word.
  g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, s.depthStencil, 0);
  // Stored before the check because endScaledWindow releases what g_scaled names; a failure below
  // would otherwise leak the objects.
  g_scaled = s;
  if (s.fbo == 0 || !_sSceneFrameBuffer::checkFrameBufferStatus()) {
    endScaledWindow();
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sScene] err: no complete %u x %u framebuffer object to scale the "
                             "frame into the %u x %u window.\n", frameWidth, frameHeight, windowWidth, windowHeight);
    return false;
  }
  _sDebug::putConsole("the %u x %u frame is shown scaled in a %u x %u window\n", frameWidth, frameHeight, windowWidth,
                      windowHeight);
  return true;
}

void endScaledWindow() {
  // Tests the colour texture too, so that textures are released even when no framebuffer name was
  // obtained.
  if (g_scaled.fbo == 0 && g_scaled.colour == 0) {
    return;
  }
  if (g_scaled.fbo != 0) {
    g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    g_gl.glDeleteFramebuffersEXT(1, &g_scaled.fbo);
  }
  const GLuint textures[] = {g_scaled.colour, g_scaled.depthStencil};
  g_gl.glDeleteTextures(2, textures);
  // Back to zeros, so windowFrameBuffer gives 0, GL's name for the window itself, and a second
  // call returns early.
  g_scaled = Scaled{};
}

u32 windowFrameBuffer() { return g_scaled.fbo; }

// Copies the frame into the window's back buffer but does not swap; that is left to the caller.
void presentScaledWindow() {
  if (g_scaled.fbo == 0) {
    return;
  }
  // The stretch belongs to the main context, whichever target drew last.
  const GLXContext context = g_gl.glXGetCurrentContext();
  const GLXDrawable drawable = g_gl.glXGetCurrentDrawable();
  const bool switched = context != g_hGLContext || drawable != g_hWin;
  if (switched && !g_gl.glXMakeCurrent(g_pDisplay, g_hWin, g_hGLContext)) {
    return;
  }
  // A blit is clipped by the scissor box, and by nothing else of the state.
  GLint scissor = 0;
  // Asked of GL and not of bk_isEnableScissorTest, since the context now current may not be the
  // one the cached state describes.
  g_gl.glGetIntegerv(GL_SCISSOR_TEST, &scissor);
  if (scissor != 0) g_gl.glDisable(GL_SCISSOR_TEST);
  g_gl.glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, g_scaled.fbo);
  g_gl.glBindFramebufferEXT(GL_DRAW_FRAMEBUFFER_EXT, 0);
  // Stretches the full frame over the full window without keeping its proportions. GL allows
  // linear filtering in a blit for colour, not for depth or stencil.
  g_gl.glBlitFramebufferEXT(0, 0, static_cast<GLint>(g_scaled.frameWidth), static_cast<GLint>(g_scaled.frameHeight),
                            0, 0, static_cast<GLint>(g_scaled.windowWidth), static_cast<GLint>(g_scaled.windowHeight),
                            GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // Joins the read and draw bindings again. After a switch, bk_fb belongs to the context that was
  // left, so the main one gets the scaled framebuffer directly.
  g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, switched ? g_scaled.fbo : boundFrameBuffer(_sRender::bk_fb));
  if (scissor != 0) g_gl.glEnable(GL_SCISSOR_TEST);
  if (switched) {
    g_gl.glXMakeCurrent(g_pDisplay, drawable, context);
  }
}

}  // namespace ov
