// Render targets: the window with the main context, framebuffer objects with
// attached textures, and pbuffers with contexts of their own.
#include "engine/runtime/gl/SceneFrameBuffer.h"

#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/ScaledWindow.h"

namespace ov {

// Makes, describes and releases the surfaces the renderer draws into. initialize tries a
// framebuffer object when one is asked for and otherwise goes to createPBuffer, which makes the
// window's context instead as long as g_hGLContext is null. Pbuffer contexts made later share
// objects with that context, so it has to exist before them. Both routes start with terminate,
// which empties this object and keeps the render-target cache in _sRender (bk_pFrameBuffer, bk_fb)
// from naming a target that is gone. Attached textures are looked up through an installed reader
// function.
GLXContext g_hGLContext = nullptr;

namespace {

// Constant-initialised, so a reader installed during another file's static start-up cannot be
// overwritten by a later initialisation here.
constinit RenderTextureReader g_textureReader = nullptr;

// The colour buffer of a pbuffer by colour format.
struct ColourBits {
  u32 format;
  int red, green, blue, alpha;
  // Selects the float render type in createPBuffer and rules out multisampling there.
  bool isFloat;
};
// colour format | red, green, blue, alpha bits | float
constexpr ColourBits kPBufferColours[] = {
    {_sScene::TEXFMT_RGB5, 5, 6, 5, 0, false},      {_sScene::TEXFMT_RGBA8, 8, 8, 8, 8, false},
    {_sScene::TEXFMT_RGB5_A1, 5, 5, 5, 1, false},   {_sScene::TEXFMT_RGB8, 8, 8, 8, 0, false},
    {_sScene::TEXFMT_R16F, 16, 0, 0, 0, true},      {_sScene::TEXFMT_RG16F, 16, 16, 0, 0, true},
    {_sScene::TEXFMT_RGBA16F, 16, 16, 16, 16, true}, {_sScene::TEXFMT_R32F, 32, 0, 0, 0, true},
    {_sScene::TEXFMT_RG32F, 32, 32, 0, 0, true},    {_sScene::TEXFMT_RGBA32F, 32, 32, 32, 32, true},
};

ColourBits pbufferColour(u32 format) {
  for (const ColourBits& c : kPBufferColours) {
    if (c.format == format) {
      return c;
    }
  }
  // An unknown format is not an error for the caller: it gets 8 bits per channel, not float, so
  // its multisampling request stays in force.
  _sDebug::putConsole("unknown TEXTURE_FORMAT='%X'\n", format);
  return {format, 8, 8, 8, 8, false};
}

// Frame-buffer configurations and pbuffers are GLX's own calls from 1.3 on;
// before, the SGIX extensions offer the same calls. A display with 1.3 gets
// GLX's own: some drivers render nothing into a pbuffer when the extension
// forms make both the pbuffer and its context.
bool glxOwnPBuffers() { return g_glh_helper_glx.getVersion() >= 0x0103; }

// The query's return code is not looked at; value starts at 0 so that a query that stores nothing
// reads as 0.
int configAttribute(GLXFBConfigSGIX config, int attribute) {
  int value = 0;
  if (glxOwnPBuffers()) {
    g_gl.glXGetFBConfigAttrib(g_pDisplay, config, attribute, &value);
  } else {
    g_gl.glXGetFBConfigAttribSGIX(g_pDisplay, config, attribute, &value);
  }
  return value;
}

// The first configuration that is exactly the request, on a true or direct
// colour visual; -1 when none is.
int exactConfig(GLXFBConfigSGIX* configs, int count, const ColourBits& colour, const _sSceneFrameBuffer::Param& p,
                int samples) {
  // GLX treats the requested sizes as minimums and sorts deeper colour first, so a request for
  // 5/6/5 may list an 8/8/8 configuration ahead of the true match. Each size is therefore compared
  // for equality.
  const int wanted[][2] = {
      {GLX_RED_SIZE, colour.red},     {GLX_GREEN_SIZE, colour.green}, {GLX_BLUE_SIZE, colour.blue},
      {GLX_ALPHA_SIZE, colour.alpha}, {GLX_DEPTH_SIZE, p.depthBits},  {GLX_STENCIL_SIZE, p.stencilBits},
      {GLX_SAMPLES_ARB, samples},
  };
  for (int i = 0; i < count; ++i) {
    bool exact = true;
    for (const auto& w : wanted) {
      // Once one attribute differs, the short circuit skips the remaining queries for this
      // configuration.
      exact = exact && configAttribute(configs[i], w[0]) == w[1];
    }
    const int visual = configAttribute(configs[i], GLX_X_VISUAL_TYPE);
    if (exact && (visual == GLX_TRUE_COLOR || visual == GLX_DIRECT_COLOR)) {
      return i;
    }
  }
  return -1;
}

// Used both when no configuration exists, which is fatal, and when createPBuffer settles for an
// inexact one and carries on.
void reportPixelFormat(const ColourBits& colour, const _sSceneFrameBuffer::Param& p) {
  _sDebug::putConsole("can't Find PBuffer pixelformat\n R=%d, G=%d, B=%d, A=%d, Depth=%d, Stencil=%d\n",
                      colour.red, colour.green, colour.blue, colour.alpha, p.depthBits, p.stencilBits);
}

// Makes the same version test as createPBuffer, so a pbuffer is destroyed by the family of calls
// that created it.
void destroyPBuffer(Display* display, GLXDrawable pbuffer) {
  if (glxOwnPBuffers()) {
    g_gl.glXDestroyPbuffer(display, pbuffer);
  } else {
    g_gl.glXDestroyGLXPbufferSGIX(display, pbuffer);
  }
}

// Acts on whichever framebuffer object is bound, at mip level 0; createFrameBuffer binds m_fbo
// first.
void attach(GLenum attachment, const _sRenderTextureInfo& texture) {
  g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, attachment, GL_TEXTURE_2D, texture.glTextureID, 0);
}

}  // namespace

// The previous reader is handed back so that a caller can put it back later.
RenderTextureReader setRenderTextureReader(RenderTextureReader reader) {
  RenderTextureReader previous = g_textureReader;
  g_textureReader = reader;
  return previous;
}

bool readRenderTexture(const _sSerial::_sTexture* texture, _sRenderTextureInfo* info) {
  *info = _sRenderTextureInfo{};
  // Tested before the reader, so a target with no texture in a slot does not cause the error
  // report below. *info already holds its defaults by now, also on the failing paths.
  if (texture == nullptr) {
    return false;
  }
  if (g_textureReader == nullptr) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: a texture was given, but this program has "
                             "no texture records (engine_database is not linked).\n");
    return false;
  }
  g_textureReader(texture, info);
  // True means only that the reader ran. The record may still have no GL texture, which is why
  // createFrameBuffer tests glTextureID as well.
  return true;
}

_sSceneFrameBuffer::~_sSceneFrameBuffer() { terminate(); }

bool _sSceneFrameBuffer::initialize(Param* param) {
  if (param == nullptr) {
    return false;
  }
  _sRender::forgetStencilContents();
  // Works on a copy: the caller's parameters stay as they were, while createPBuffer may change
  // this one. A float format asked for with 4 samples, for example, ends up stored with samples 0.
  Param wanted = *param;
  bool made = false;
  if (wanted.useFBO && g_glh_helper.has(GLCap::packed_depth_stencil)) {
    if (!_sScene::_bIsUseFBO || wanted.samples != 0) {
      _sDebug::putConsole("!!! ignore DirectTextureRendering !!!!\n");
    } else {
      made = createFrameBuffer(wanted);
      if (!made) {
        // After a failed attempt m_fbo may still hold an incomplete object; it is deleted before a
        // pbuffer takes its place, because a target holds one or the other.
        releaseFrameBuffer();
      }
    }
  }
  if (!made) {
    // The stored parameters describe what was made.
    wanted.useFBO = false;
    made = createPBuffer(wanted);
  }
  if (made) {
    m_param = wanted;
  }
  return made;
}

// On false m_fbo can still be set; initialize does the clean-up. The calls below need a current GL
// context.
bool _sSceneFrameBuffer::createFrameBuffer(const Param& param) {
  terminate();
  if (!g_glh_helper.has(GLCap::framebuffer_object)) {
    return false;
  }
  g_gl.glGenFramebuffersEXT(1, &m_fbo);
  if (m_fbo == 0) {
    return false;
  }
  g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_fbo);
  _sRenderTextureInfo colour, depth;
  const bool hasColour = readRenderTexture(param.colorTexture, &colour) && colour.glTextureID != 0;
  const bool hasDepth = readRenderTexture(param.depthTexture, &depth) && depth.glTextureID != 0;
  for (const _sRenderTextureInfo* t : {hasColour ? &colour : nullptr, hasDepth ? &depth : nullptr}) {
    if (t == nullptr) {
      continue;
    }
    g_gl.glBindTexture(GL_TEXTURE_2D, t->glTextureID);
    // The default minifying filter reads mipmaps, and only level 0 is attached here. Plain linear
    // filtering lets the texture be sampled without further levels.
    g_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // The address tells the two records apart: the colour record goes to colour attachment 0, the
    // other to depth.
    attach(t == &colour ? GL_COLOR_ATTACHMENT0_EXT : GL_DEPTH_ATTACHMENT_EXT, *t);
  }
  // With a packed format, depth and stencil share one texture, so the same object is attached at
  // both points.
  if (hasDepth && param.stencilBits != 0 && g_glh_helper.has(GLCap::packed_depth_stencil)) {
    attach(GL_STENCIL_ATTACHMENT_EXT, depth);
  }
  // The check looks at the bound object, so it has to come before the rebinding below.
  const bool complete = checkFrameBufferStatus();
  // Back to the object the render-target cache says is bound (none unless a
  // framebuffer-object target is current), so the cache stays true.
  g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, boundFrameBuffer(_sRender::bk_fb));
  return complete;
}

// Asks about the current binding, not about a particular target, so the object in question must be
// bound first.
bool _sSceneFrameBuffer::checkFrameBufferStatus() {
  const GLenum status = g_gl.glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
  if (status == GL_FRAMEBUFFER_COMPLETE_EXT) {
    return true;
  }
  if (status == GL_FRAMEBUFFER_UNSUPPORTED_EXT) {
    _sDebug::putConsole("%s(%d) GL_FRAMEBUFFER_UNSUPPORTED_EXT\n", __FILE__, __LINE__);
  } else {
    _sDebug::putConsole("%s(%d) framebuffer object incomplete (status 0x%X)\n", __FILE__, __LINE__, status);
  }
  return false;
}

bool _sSceneFrameBuffer::createPBuffer(Param& param) {
  terminate();
  // Tested after terminate on purpose: when the window's own target is initialised again,
  // terminate has just destroyed the main context and set this to null, so the window gets a new
  // one here.
  if (g_hGLContext == nullptr) {
    return createWindowContext(param);
  }
  const bool own = glxOwnPBuffers();
  // The SGIX route needs both extensions, one to choose a configuration and one to create the
  // pbuffer.
  if (!own && (!g_glh_helper_glx.has(GLXCap::fbconfig) || !g_glh_helper_glx.has(GLXCap::pbuffer))) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: no pbuffer for an off-screen target: the "
                             "GLX driver is older than 1.3 and lacks GLX_SGIX_fbconfig or GLX_SGIX_pbuffer.\n");
    return false;
  }

  const ColourBits colour = pbufferColour(param.colorFormat);
  if (colour.isFloat && param.samples != 0) {
    _sDebug::putConsole("!!! ignore MultiSample !!!!\n");
    // Written back through the reference, so that the stored parameters match what is created.
    param.samples = 0;
  }
  const int samples = static_cast<int>(param.samples);
  // Name and value pairs ended by None. The SGIX names have the same values as those of GLX 1.3,
  // so one list serves both calls. 4 samples give sample buffers 1 and samples 4; 0 gives 0 and 0.
  int attributes[] = {GLX_DRAWABLE_TYPE_SGIX, GLX_PBUFFER_BIT_SGIX,
                      GLX_RENDER_TYPE_SGIX, colour.isFloat ? GLX_RGBA_FLOAT_BIT_ARB : GLX_RGBA_BIT_SGIX,
                      GLX_DOUBLEBUFFER, False,
                      GLX_RED_SIZE, colour.red,
                      GLX_GREEN_SIZE, colour.green,
                      GLX_BLUE_SIZE, colour.blue,
                      GLX_ALPHA_SIZE, colour.alpha,
                      GLX_DEPTH_SIZE, param.depthBits,
                      GLX_STENCIL_SIZE, param.stencilBits,
                      GLX_SAMPLE_BUFFERS_ARB, samples != 0 ? 1 : 0,
                      GLX_SAMPLES_ARB, samples,
                      None};
  int count = 0;
  GLXFBConfigSGIX* configs = own ? g_gl.glXChooseFBConfig(g_pDisplay, g_Screen, attributes, &count)
                                 : g_gl.glXChooseFBConfigSGIX(g_pDisplay, g_Screen, attributes, &count);
  if (configs == nullptr || count <= 0) {
    reportPixelFormat(colour, param);
    if (configs != nullptr) {
      XFree(configs);
    }
    std::fprintf(stderr, "[_sSceneFrameBuffer] err: no pbuffer configuration for the request; stopping.\n");
    std::exit(-1);
  }
  int chosen = exactConfig(configs, count, colour, param, samples);
  if (chosen < 0) {
    reportPixelFormat(colour, param);
    // Without an exact match the first entry is taken, the one GLX's own sorting puts in front.
    chosen = 0;
  } else {
    _sDebug::putConsole("selected PBuffer pixelformat: %d\n", chosen);
  }
  const GLXFBConfigSGIX config = configs[chosen];
  const int renderType = colour.isFloat ? GLX_RGBA_FLOAT_TYPE_ARB : GLX_RGBA_TYPE_SGIX;
  // Sharing with g_hGLContext makes textures created in either context usable in both.
  GLXContext context = own ? g_gl.glXCreateNewContext(g_pDisplay, config, renderType, g_hGLContext, True)
                           : g_gl.glXCreateContextWithConfigSGIX(g_pDisplay, config, renderType, g_hGLContext, True);
  GLXDrawable pbuffer = 0;
  if (context != nullptr && own) {
    // GLX 1.3 takes the size inside the attribute list, the SGIX call as separate arguments.
    // Preserved contents keep the image from being discarded when memory runs short; the
    // largest-pbuffer flag allows a smaller buffer where the full size cannot be had.
    int attributes13[] = {GLX_PBUFFER_WIDTH, static_cast<int>(param.width), GLX_PBUFFER_HEIGHT,
                          static_cast<int>(param.height), GLX_PRESERVED_CONTENTS, True, GLX_LARGEST_PBUFFER, True,
                          None};
    pbuffer = g_gl.glXCreatePbuffer(g_pDisplay, config, attributes13);
  } else if (context != nullptr) {
    int attributesSGIX[] = {GLX_PRESERVED_CONTENTS_SGIX, True, GLX_LARGEST_PBUFFER_SGIX, True, None};
    pbuffer = g_gl.glXCreateGLXPbufferSGIX(g_pDisplay, config, param.width, param.height, attributesSGIX);
  }
  // Freed after the last use of config and ahead of the failure test, so both outcomes release the
  // list.
  XFree(configs);
  if (context == nullptr || pbuffer == 0) {
    vud::Platform::diagnosis(vud::EL_ERROR, "[_sSceneFrameBuffer] err: the GLX driver made no %s for a %u x %u "
                             "pbuffer.\n", context == nullptr ? "context" : "pbuffer", param.width, param.height);
    // The pbuffer is tried only once a context exists, so the context is all there can be to undo
    // here.
    if (context != nullptr) {
      g_gl.glXDestroyContext(g_pDisplay, context);
    }
    return false;
  }
  m_pDrawable = new Drawable{pbuffer, g_pDisplay, context, param.width, param.height};
  if (m_pDrawable == nullptr) {
    g_gl.glXDestroyContext(g_pDisplay, context);
    destroyPBuffer(g_pDisplay, pbuffer);
    return false;
  }
  _sDebug::putConsole("create PBuffer (%d x %d)\n", param.width, param.height);
  return true;
}

bool _sSceneFrameBuffer::createWindowContext(const Param& param) {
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
  // Shares with nothing, being the first context; later pbuffer contexts name this one as their
  // partner.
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
  // The null display marks this drawable as the window; terminate and releaseDrawable test for it.
  m_pDrawable = new Drawable{g_hWin, nullptr, context, param.width, param.height};
  if (m_pDrawable == nullptr) {
    g_gl.glXMakeCurrent(g_pDisplay, 0, nullptr);
    g_gl.glXDestroyContext(g_pDisplay, context);
    return false;
  }
  // Published only when everything has succeeded. After a failure it stays null, and the next
  // createPBuffer tries the window again.
  g_hGLContext = context;
  _sDebug::putConsole("create PBuffer (%d x %d)\n", param.width, param.height);
  return true;
}

void _sSceneFrameBuffer::terminate() {
  _sRender::forgetStencilContents();  // its storage goes, or is made anew
  const bool window = m_pDrawable != nullptr && m_pDrawable->display == nullptr;
  if (_sRender::bk_pFrameBuffer == this) {
    // Drawing must not go on into a target that is going away.
    if (!window && this != _sScene::_pPrimaryFrameBuffer) {
      // Skipped for the window and the primary target, since the switch itself goes to the primary
      // frame buffer.
      _sRender::setRenderTarget(nullptr, false, true);
    }
    // Cleared in each case, so the cache keeps no pointer to this object.
    _sRender::bk_pFrameBuffer = nullptr;
  }
  if (m_fbo != 0) {
    releaseFrameBuffer();
  } else {
    releaseDrawable();
  }
}

void _sSceneFrameBuffer::releaseFrameBuffer() {
  if (m_fbo == 0) {
    return;
  }
  g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_fbo);
  g_gl.glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 0, 0);
  // Leave bound what the cache says is bound, unless that is this object.
  if (_sRender::bk_fb == m_fbo) {
    _sRender::bk_fb = 0;
  }
  g_gl.glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, boundFrameBuffer(_sRender::bk_fb));
  g_gl.glDeleteFramebuffersEXT(1, &m_fbo);
  m_fbo = 0;
}

void _sSceneFrameBuffer::releaseDrawable() {
  if (m_pDrawable == nullptr) {
    return;
  }
  _sDebug::putConsole("_sSceneFrameBuffer::destroyPBuffer:\n");
  _sDebug::putConsole("before call glXDestroyContext\n");
  // A display of its own means a pbuffer, which takes its private context with it. The window's
  // branch destroys the shared main context but leaves the X window alone.
  if (m_pDrawable->display != nullptr) {
    g_gl.glXDestroyContext(m_pDrawable->display, m_pDrawable->context);
    _sDebug::putConsole(" call glXDestroyGLXPbufferSGIX\n");
    destroyPBuffer(m_pDrawable->display, m_pDrawable->drawable);
  } else if (g_hGLContext != nullptr) {
    if (g_pDisplay != nullptr) {
      // GLX puts off destroying a context while it is current, so it is detached first.
      g_gl.glXMakeCurrent(g_pDisplay, 0, nullptr);
      g_gl.glXDestroyContext(g_pDisplay, g_hGLContext);
    }
    g_hGLContext = nullptr;
  }
  delete m_pDrawable;
  m_pDrawable = nullptr;
}

}  // namespace ov
