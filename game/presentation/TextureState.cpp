// The texture-state functions of the current GL texture and the render
// textures made directly in GL.
#include "engine/core/Debug.h"
#include "engine/database/Texture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "game/presentation/Shader.h"

namespace {

using ov::g_gl;
using ov::g_glh_helper;
using ov::GLCap;

// The unit's tables by the engine's sampler codes; 0: nothing is set.
constexpr GLenum kFilter[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
// Codes 1 and 3 have no mode here.
constexpr GLenum kWrap[4] = {GL_REPEAT, 0, GL_CLAMP_TO_EDGE, 0};

}  // namespace

// Leaves `unit` active, so the parameter functions below then act on the texture bound here.
// Without multi-texture support the unit is ignored. Name 0 disables the target but does not
// unbind its texture.
void VRBsetTexture(u32 unit, u32 target, u32 name) {
  if (g_glh_helper.has(GLCap::multi_texture)) g_gl.glActiveTextureARB(GL_TEXTURE0 + unit);
  if (name != 0) {
    g_gl.glEnable(target);
    g_gl.glBindTexture(target, name);
  } else {
    g_gl.glDisable(target);
  }
}

void VRBsetTextureMagFilter(u32 target, u32 index) {
  if (index < 3) g_gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(kFilter[index]));
}

// Returns 1 when the chosen filter reads mip levels, else 0; 0 therefore means either mip code 3,
// which is set, or a rejected code, which changes nothing. Filter 1 with mip 1 sets
// GL_LINEAR_MIPMAP_LINEAR and returns 1. Filter 2 counts as linear, as in kFilter.
int VRBsetTextureMinMipFilter(u32 target, u32 filter, u32 mip) {
  if (filter > 2) return 0;
  const bool linear = filter != 0;
  GLenum min = 0;
  int result = 0;
  switch (mip) {
    case 0:
      min = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
      result = 1;
      break;
    case 1:
      min = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
      result = 1;
      break;
    case 3:
      min = linear ? GL_LINEAR : GL_NEAREST;
      break;
    default:
      return 0;
  }
  g_gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(min));
  return result;
}

void VRBsetTextureWrapModeUV(u32 target, u32 u, u32 v) {
  // Both codes are checked before either is set, so a bad one never leaves the pair half changed.
  if (u > 3 || v > 3 || kWrap[u] == 0 || kWrap[v] == 0) return;
  g_gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(kWrap[u]));
  g_gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(kWrap[v]));
}

// `n` is passed on unclamped; GL rejects values below 1.
void VRBsetTextureAnisoNum(u32 target, u32 n) {
  if (g_glh_helper.has(GLCap::texture_filter_anisotropic)) {
    g_gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, static_cast<GLint>(n));
  }
}

void VRBsetTextureLODBias(u32 target, f32 bias) { g_gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, bias); }

void VRBcreateRenderTexture(ov::_sSerial::_sTexture* texture, u32 width, u32 height, u32 internalFormat,
                            u32 format, u32 type, u32 engineFormat) {
  if (texture == nullptr) return;
  // This is context state and stays at 1 after the call.
  g_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint name = 0;
  g_gl.glGenTextures(1, &name);
  texture->glTextureID = name;
  texture->glTarget = GL_TEXTURE_2D;
  g_gl.glBindTexture(GL_TEXTURE_2D, name);
  const bool depth = format == GL_DEPTH_COMPONENT || format == GL_DEPTH_STENCIL_EXT;
  // Internal format, format and type have to match, so all three change together. The fallback
  // keeps 24 depth bits and has no stencil.
  if (depth && internalFormat == GL_DEPTH24_STENCIL8_EXT && !g_glh_helper.has(GLCap::packed_depth_stencil)) {
    internalFormat = GL_DEPTH_COMPONENT24;
    format = GL_DEPTH_COMPONENT;
    type = GL_UNSIGNED_INT;
  }
  // Null pixels only reserve level 0; its contents are undefined until something is rendered into
  // it.
  g_gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), static_cast<GLsizei>(width),
                    static_cast<GLsizei>(height), 0, format, type, nullptr);
  texture->initializeRenderTexture(static_cast<u16>(width), static_cast<u16>(height), static_cast<u8>(engineFormat),
                                   depth ? 60 : 36);
  // Only reports; the texture is still set up.
  if (depth && !g_glh_helper.has(GLCap::depth_texture)) ov::_sDebug::putConsole("Doesn't have GL_ARB_DEPTH_TEXTURE");
  // The earlier bind used whichever unit was active. This one moves to unit 0, where the texture
  // stays bound and enabled on return, and has to precede the sampler settings.
  VRBsetTexture(0, GL_TEXTURE_2D, name);
  VRBsetTextureMagFilter(GL_TEXTURE_2D, texture->magFilter);
  VRBsetTextureMinMipFilter(GL_TEXTURE_2D, texture->minFilter, texture->mipFilter);
  VRBsetTextureWrapModeUV(GL_TEXTURE_2D, texture->wrapU, texture->wrapV);
  if (g_glh_helper.has(GLCap::texture_filter_anisotropic)) VRBsetTextureAnisoNum(GL_TEXTURE_2D, texture->anisoNumber);
  // The global base and the texture's own bias add up: -0.5 and 0.25 give -0.25.
  VRBsetTextureLODBias(GL_TEXTURE_2D, ov::_sScene::fTextureLODBiasBase + texture->lodBias);
}
