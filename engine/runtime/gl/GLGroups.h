// The capability groups as data: for each group its test (entry points or
// extension name), its entry points, the extensions that advertise it with
// the suffix their functions carry, and the GL version that made it core.
// Rows follow OV_GL_CAPABILITIES / OV_GLX_CAPABILITIES; the checks at the end
// hold the two in step.
#pragma once

#include <cstring>
#include <iterator>
#include <string_view>

#include "engine/runtime/gl/GLCapabilities.h"

namespace ov::glgroups {

// How a group's presence is decided. The test does not depend on whether the row lists functions:
// NV_primitive_restart goes by extension name and still has an entry list.
enum class Test : u8 {
  EntryPoints,    // every entry point must resolve
  ExtensionName,  // the extension name must appear
};

// An extension that advertises a group, and the suffix its functions carry
// ("" for functions named without one, as in core or in names that already
// end in a vendor suffix).
struct Form {
  const char* extension;
  // Appended to an entry's listed name to get the name to look up: glBindBuffer with ARB gives
  // glBindBufferARB. It goes with this extension only, as another form of the same group may use a
  // different one.
  const char* suffix;
};

// One row of capability data. The pointers refer to constant arrays with static storage, so rows
// own nothing and can be copied freely. The tables below fill the fields by position, so a change
// to their order must be matched in OV_LIST, OV_FORMS and the rows. The default of coreEntries is
// above the length of every list here, so it must be capped by entryCount.
struct Group {
  // Spelled exactly like the capability's identifier; rowsFollowCapabilities compares the two at
  // compile time.
  const char* name;
  Test test;
  // Null, with a count of zero, where an extension adds no functions, as in texture_lod.
  const char* const* entries;
  u16 entryCount;
  const Form* forms;
  u8 formCount;
  // The major number is in the high byte, so versions compare as plain integers: 0x0105 (1.5) is
  // below 0x0200 (2.0).
  u16 coreVersion;  // 0xMMmm of the GL version that has the functions; 0: none
  // How many leading entries the core version has; the rest exist only in
  // the advertised forms.
  u16 coreEntries = 0xFFFF;
};

// Fills two neighbouring Group fields, pointer and length, from one array name, so the length
// cannot drift from the list. std::size accepts a real array and rejects a bare pointer, which is
// why rows without functions write nullptr, 0 by hand. The cast would cut a length above 65535.
#define OV_LIST(a) a, static_cast<u16>(std::size(a))
#define OV_FORMS(a) a, static_cast<u8>(std::size(a))

// Entry points (names without the suffix the loader adds).
inline constexpr const char* kTextureObject[] = {"glAreTexturesResident", "glBindTexture",
    "glDeleteTextures", "glGenTextures", "glIsTexture", "glPrioritizeTextures"};
inline constexpr const char* kBlendColor[] = {"glBlendColor"};
inline constexpr const char* kPolygonOffset[] = {"glPolygonOffset"};
inline constexpr const char* kBlendMinmax[] = {"glBlendEquation"};
inline constexpr const char* kDrawRangeElements[] = {"glDrawRangeElements"};
// A selection of the multitexture calls. The group is tested by its entry points, so each name
// added here is one more that must resolve before the group counts as present.
inline constexpr const char* kMultiTexture[] = {"glActiveTexture", "glClientActiveTexture",
    "glMultiTexCoord2f", "glMultiTexCoord2fv", "glMultiTexCoord3f"};
inline constexpr const char* kTransposeMatrix[] = {"glLoadTransposeMatrixf",
    "glLoadTransposeMatrixd", "glMultTransposeMatrixf", "glMultTransposeMatrixd"};
inline constexpr const char* kMultisample[] = {"glSampleCoverage"};
inline constexpr const char* kTextureCompression[] = {"glCompressedTexImage3D",
    "glCompressedTexImage2D", "glCompressedTexImage1D", "glCompressedTexSubImage3D",
    "glCompressedTexSubImage2D", "glCompressedTexSubImage1D", "glGetCompressedTexImage"};
inline constexpr const char* kPointParameters[] = {"glPointParameterf", "glPointParameterfv"};
inline constexpr const char* kBlendFuncSeparate[] = {"glBlendFuncSeparate"};
inline constexpr const char* kWindowPos[] = {"glWindowPos2d", "glWindowPos2dv", "glWindowPos2f",
    "glWindowPos2fv", "glWindowPos2i", "glWindowPos2iv", "glWindowPos2s", "glWindowPos2sv",
    "glWindowPos3d", "glWindowPos3dv", "glWindowPos3f", "glWindowPos3fv", "glWindowPos3i",
    "glWindowPos3iv", "glWindowPos3s", "glWindowPos3sv"};
// Order matters here: the first kVertexAttribCalls names are the ones GL 2.0 has in core, and
// coreEntries in the group's row cuts the list at that point. A new attribute call belongs before
// glProgramString, with the constant raised by one; a new extension call belongs after it.
inline constexpr const char* kVertexProgram[] = {"glVertexAttrib1s", "glVertexAttrib1f",
    "glVertexAttrib1d", "glVertexAttrib2s", "glVertexAttrib2f", "glVertexAttrib2d",
    "glVertexAttrib3s", "glVertexAttrib3f", "glVertexAttrib3d", "glVertexAttrib4s",
    "glVertexAttrib4f", "glVertexAttrib4d", "glVertexAttrib1sv", "glVertexAttrib1fv",
    "glVertexAttrib1dv", "glVertexAttrib2sv", "glVertexAttrib2fv", "glVertexAttrib2dv",
    "glVertexAttrib3sv", "glVertexAttrib3fv", "glVertexAttrib3dv", "glVertexAttrib4sv",
    "glVertexAttrib4fv", "glVertexAttrib4dv", "glVertexAttrib4Nbv", "glVertexAttrib4Nsv",
    "glVertexAttrib4Niv", "glVertexAttrib4Nubv", "glVertexAttrib4Nusv", "glVertexAttrib4Nuiv",
    "glVertexAttribPointer", "glEnableVertexAttribArray", "glDisableVertexAttribArray",
    "glGetVertexAttribdv", "glGetVertexAttribfv", "glGetVertexAttribiv",
    "glGetVertexAttribPointerv",
    // Only the extension has these.
    "glProgramString", "glBindProgram", "glDeletePrograms", "glGenProgramsARB",
    "glProgramEnvParameter4d", "glProgramEnvParameter4dv", "glProgramEnvParameter4f",
    "glProgramEnvParameter4fv", "glProgramLocalParameter4d", "glProgramLocalParameter4dv",
    "glProgramLocalParameter4f", "glProgramLocalParameter4fv", "glGetProgramEnvParameterdv",
    "glGetProgramEnvParameterfv", "glGetProgramLocalParameterdv",
    "glGetProgramLocalParameterfv", "glGetProgramiv", "glGetProgramString", "glIsProgram"};
// The vertex attribute calls lead the list: GL 2.0 has them in core.
inline constexpr u16 kVertexAttribCalls = 37;
// Checks both sides of the cut, index 36 and index 37, so a name added or removed ahead of it
// without changing the constant stops the build. string_view compares the characters, where == on
// two char pointers would compare addresses.
static_assert(std::string_view(kVertexProgram[kVertexAttribCalls - 1]) == "glGetVertexAttribPointerv" &&
                  std::string_view(kVertexProgram[kVertexAttribCalls]) == "glProgramString",
              "the core attribute calls end where the extension's own begin");
// Pixel buffer objects use these calls too, with other binding targets, so pixel_buffer_object has
// no list of its own.
inline constexpr const char* kVertexBufferObject[] = {"glBindBuffer", "glDeleteBuffers",
    "glGenBuffers", "glIsBuffer", "glBufferData", "glBufferSubData", "glGetBufferSubData",
    "glMapBuffer", "glUnmapBuffer", "glGetBufferParameteriv", "glGetBufferPointerv"};
inline constexpr const char* kOcclusionQuery[] = {"glGenQueries", "glDeleteQueries", "glIsQuery",
    "glBeginQuery", "glEndQuery", "glGetQueryiv", "glGetQueryObjectiv", "glGetQueryObjectuiv"};
// The extension handles shaders and programs through one object type, with calls such as
// glDeleteObject and glGetObjectParameteriv. GL 2.0 took the feature in under partly different
// names, such as glCreateShader and glGetShaderiv, so the row gives core version 0 and the list
// fits the extension's form only.
inline constexpr const char* kShaderObjects[] = {"glDeleteObject", "glGetHandle",
    "glDetachObject", "glCreateShaderObject", "glShaderSource", "glCompileShader",
    "glCreateProgramObject", "glAttachObject", "glLinkProgram", "glUseProgramObject",
    "glValidateProgram", "glUniform1f", "glUniform2f", "glUniform3f", "glUniform4f",
    "glUniform1i", "glUniform2i", "glUniform3i", "glUniform4i", "glUniform1fv", "glUniform2fv",
    "glUniform3fv", "glUniform4fv", "glUniform1iv", "glUniform2iv", "glUniform3iv",
    "glUniform4iv", "glUniformMatrix2fv", "glUniformMatrix3fv", "glUniformMatrix4fv",
    "glGetObjectParameterfv", "glGetObjectParameteriv", "glGetInfoLog", "glGetAttachedObjects",
    "glGetUniformLocation", "glGetActiveUniform", "glGetUniformfv", "glGetUniformiv",
    "glGetShaderSource"};
// The calls that set and enable attributes, such as glVertexAttribPointer, are listed under
// vertex_program, so this group covers only the binding and querying of attribute names and
// locations.
inline constexpr const char* kVertexShader[] = {"glBindAttribLocation", "glGetActiveAttrib",
    "glGetAttribLocation"};
inline constexpr const char* kDrawBuffers[] = {"glDrawBuffers"};
inline constexpr const char* kColorBufferFloat[] = {"glClampColor"};
// glCopyTexSubImage3D arrived in GL 1.2 and the others in 1.1. Since the whole list must resolve,
// the row gives the later version, 0x0102.
inline constexpr const char* kCopyTexture[] = {"glCopyTexImage1D", "glCopyTexImage2D",
    "glCopyTexSubImage1D", "glCopyTexSubImage2D", "glCopyTexSubImage3D"};
inline constexpr const char* kVertexArray[] = {"glArrayElement", "glColorPointer",
    "glDrawArrays", "glEdgeFlagPointer", "glGetPointerv", "glIndexPointer", "glNormalPointer",
    "glTexCoordPointer", "glVertexPointer"};
inline constexpr const char* kBlendEquationSeparate[] = {"glBlendEquationSeparate"};
inline constexpr const char* kFramebufferObject[] = {"glIsRenderbuffer", "glBindRenderbuffer",
    "glDeleteRenderbuffers", "glGenRenderbuffers", "glRenderbufferStorage",
    "glGetRenderbufferParameteriv", "glIsFramebuffer", "glBindFramebuffer",
    "glDeleteFramebuffers", "glGenFramebuffers", "glCheckFramebufferStatus",
    "glFramebufferTexture1D", "glFramebufferTexture2D", "glFramebufferTexture3D",
    "glFramebufferRenderbuffer", "glGetFramebufferAttachmentParameteriv", "glGenerateMipmap",
    "glBlitFramebuffer"};
// These names already end in NV, so fNVFence adds an empty suffix; the other NV and NVX lists work
// the same way.
inline constexpr const char* kNVFence[] = {"glDeleteFencesNV", "glGenFencesNV", "glIsFenceNV",
    "glTestFenceNV", "glGetFenceivNV", "glFinishFenceNV", "glSetFenceNV"};
inline constexpr const char* kNVVertexProgram[] = {"glProgramParameters4fvNV"};
inline constexpr const char* kNVHalfFloat[] = {"glVertexAttrib1hNV", "glVertexAttrib2hNV",
    "glVertexAttrib3hNV", "glVertexAttrib4hNV", "glVertexAttrib1hvNV", "glVertexAttrib2hvNV",
    "glVertexAttrib3hvNV", "glVertexAttrib4hvNV", "glVertexAttribs1hvNV", "glVertexAttribs2hvNV",
    "glVertexAttribs3hvNV", "glVertexAttribs4hvNV"};
// Has a list although the row is tested by extension name, so these pointers do not decide whether
// the group is present.
inline constexpr const char* kNVPrimitiveRestart[] = {"glPrimitiveRestartIndexNV",
    "glPrimitiveRestartNV"};
inline constexpr const char* kNVGpuProgramParameters[] = {"glProgramEnvParameters4fvNV",
    "glProgramLocalParameters4fvNV"};
// Separable programs and program pipelines: vertex and pixel programs of the
// GLSL kind bind independently, as the ARB programs do.
inline constexpr const char* kSeparateShaderObjects[] = {"glProgramParameteri",
    "glGenProgramPipelines", "glDeleteProgramPipelines", "glBindProgramPipeline", "glIsProgramPipeline",
    "glUseProgramStages", "glProgramUniform1fv", "glProgramUniform2fv", "glProgramUniform3fv",
    "glProgramUniform4fv", "glProgramUniform1iv", "glProgramUniform2iv", "glProgramUniform3iv",
    "glProgramUniform4iv", "glProgramUniformMatrix2fv", "glProgramUniformMatrix3fv",
    "glProgramUniformMatrix4fv"};
inline constexpr const char* kNVXInstancedArrays[] = {"glInstanceDivisorNVX",
    "glDrawInstancedArraysNVX", "glMultiDrawInstancedArraysNVX", "glDrawInstancedElementsNVX",
    "glMultiDrawInstancedElementsNVX"};

// Advertising extensions.
inline constexpr Form fTextureObject[] = {{"GL_EXT_texture_object", "EXT"}};
inline constexpr Form fBlendColor[] = {{"GL_EXT_blend_color", "EXT"}};
inline constexpr Form fPolygonOffset[] = {{"GL_EXT_polygon_offset", "EXT"}};
// Adds texture parameters and no functions, so the empty suffix is never put to a name. The same
// holds for the other forms whose rows have a null list.
inline constexpr Form fTextureLod[] = {{"GL_SGIS_texture_lod", ""}};
inline constexpr Form fBlendMinmax[] = {{"GL_EXT_blend_minmax", "EXT"}};
inline constexpr Form fDrawRangeElements[] = {{"GL_EXT_draw_range_elements", "EXT"}};
inline constexpr Form fMultiTexture[] = {{"GL_ARB_multitexture", "ARB"}};
inline constexpr Form fTransposeMatrix[] = {{"GL_ARB_transpose_matrix", "ARB"}};
inline constexpr Form fMultisample[] = {{"GL_ARB_multisample", "ARB"}};
inline constexpr Form fTextureEnvAdd[] = {{"GL_ARB_texture_env_add", ""},
    {"GL_EXT_texture_env_add", ""}};
inline constexpr Form fTextureCubeMap[] = {{"GL_ARB_texture_cube_map", ""},
    {"GL_EXT_texture_cube_map", ""}};
inline constexpr Form fTextureCompression[] = {{"GL_ARB_texture_compression", "ARB"}};
// Here the two forms differ in suffix, so the pointers must come from the advertised one:
// glPointParameterfARB or glPointParameterfEXT.
inline constexpr Form fPointParameters[] = {{"GL_ARB_point_parameters", "ARB"},
    {"GL_EXT_point_parameters", "EXT"}};
inline constexpr Form fTextureEnvCombine[] = {{"GL_ARB_texture_env_combine", ""},
    {"GL_EXT_texture_env_combine", ""}};
inline constexpr Form fTextureEnvCrossbar[] = {{"GL_ARB_texture_env_crossbar", ""},
    {"GL_EXT_texture_env_crossbar", ""}};
inline constexpr Form fDepthTexture[] = {{"GL_ARB_depth_texture", ""}};
inline constexpr Form fShadow[] = {{"GL_ARB_shadow", ""}, {"GL_EXT_shadow", ""}};
inline constexpr Form fBlendFuncSeparate[] = {{"GL_EXT_blend_func_separate", "EXT"}};
inline constexpr Form fWindowPos[] = {{"GL_ARB_window_pos", "ARB"}};
inline constexpr Form fVertexProgram[] = {{"GL_ARB_vertex_program", "ARB"}};
// Needs no functions of its own: fragment programs are bound and loaded through the calls listed
// in kVertexProgram, with another target.
inline constexpr Form fFragmentProgram[] = {{"GL_ARB_fragment_program", ""}};
inline constexpr Form fVertexBufferObject[] = {{"GL_ARB_vertex_buffer_object", "ARB"}};
inline constexpr Form fOcclusionQuery[] = {{"GL_ARB_occlusion_query", "ARB"}};
inline constexpr Form fShaderObjects[] = {{"GL_ARB_shader_objects", "ARB"}};
inline constexpr Form fVertexShader[] = {{"GL_ARB_vertex_shader", "ARB"}};
inline constexpr Form fFragmentShader[] = {{"GL_ARB_fragment_shader", ""}};
inline constexpr Form fTextureNonPowerOfTwo[] = {{"GL_ARB_texture_non_power_of_two", ""}};
inline constexpr Form fPointSprite[] = {{"GL_ARB_point_sprite", ""}};
inline constexpr Form fFragmentProgramShadow[] = {{"GL_ARB_fragment_program_shadow", ""}};
inline constexpr Form fDrawBuffers[] = {{"GL_ARB_draw_buffers", "ARB"}};
inline constexpr Form fTextureRectangle[] = {{"GL_ARB_texture_rectangle", ""}};
inline constexpr Form fColorBufferFloat[] = {{"GL_ARB_color_buffer_float", "ARB"}};
inline constexpr Form fHalfFloatPixel[] = {{"GL_ARB_half_float_pixel", ""}};
// The second name also counts, with its own report (see the loader).
inline constexpr Form fTextureFloat[] = {{"GL_ARB_texture_float", ""},
    {"GL_ATI_texture_float", ""}};
inline constexpr Form fPixelBufferObject[] = {{"GL_ARB_pixel_buffer_object", ""},
    {"GL_EXT_pixel_buffer_object", ""}};
inline constexpr Form fAbgr[] = {{"GL_EXT_abgr", ""}};
inline constexpr Form fCopyTexture[] = {{"GL_EXT_copy_texture", "EXT"}};
inline constexpr Form fVertexArray[] = {{"GL_EXT_vertex_array", "EXT"}};
inline constexpr Form fTextureFilterAnisotropic[] = {{"GL_EXT_texture_filter_anisotropic", ""}};
inline constexpr Form fBlendEquationSeparate[] = {{"GL_EXT_blend_equation_separate", "EXT"}};
// The ARB extension names its functions without a suffix.
inline constexpr Form fFramebufferObject[] = {{"GL_EXT_framebuffer_object", "EXT"},
    {"GL_ARB_framebuffer_object", ""}};
inline constexpr Form fPackedDepthStencil[] = {{"GL_EXT_packed_depth_stencil", ""}};
inline constexpr Form fNVTextureEnvCombine4[] = {{"GL_NV_texture_env_combine4", ""}};
inline constexpr Form fNVFence[] = {{"GL_NV_fence", ""}};
inline constexpr Form fNVVertexProgram[] = {{"GL_NV_vertex_program", ""}};
inline constexpr Form fNVMultisampleFilterHint[] = {{"GL_NV_multisample_filter_hint", ""}};
inline constexpr Form fNVHalfFloat[] = {{"GL_NV_half_float", ""}};
inline constexpr Form fNVPrimitiveRestart[] = {{"GL_NV_primitive_restart", ""}};
inline constexpr Form fNVGpuProgramParameters[] = {{"GL_NV_gpu_program_parameters", ""}};
inline constexpr Form fNVXInstancedArrays[] = {{"GL_NVX_instanced_arrays", ""}};
inline constexpr Form fATITextureEnvCombine3[] = {{"GL_ATI_texture_env_combine3", ""}};
// The ARB extension gives its functions the same plain names as GL 4.1, so one spelling serves
// both.
inline constexpr Form fSeparateShaderObjects[] = {{"GL_ARB_separate_shader_objects", ""}};

// Short names that keep each table row on one line. They are ordinary constants, so unlike OV_LIST
// and OV_FORMS they stay visible in this namespace after the tables.
constexpr Test E = Test::EntryPoints;
constexpr Test N = Test::ExtensionName;

// name | test | entry points | extensions | core version
inline constexpr Group kGLGroups[] = {
    {"texture_object", E, OV_LIST(kTextureObject), OV_FORMS(fTextureObject), 0x0101},
    {"blend_color", E, OV_LIST(kBlendColor), OV_FORMS(fBlendColor), 0x0104},
    {"polygon_offset", E, OV_LIST(kPolygonOffset), OV_FORMS(fPolygonOffset), 0x0101},
    {"texture_lod", N, nullptr, 0, OV_FORMS(fTextureLod), 0},
    {"blend_minmax", E, OV_LIST(kBlendMinmax), OV_FORMS(fBlendMinmax), 0x0104},
    {"draw_range_elements", E, OV_LIST(kDrawRangeElements), OV_FORMS(fDrawRangeElements), 0x0102},
    {"multi_texture", E, OV_LIST(kMultiTexture), OV_FORMS(fMultiTexture), 0x0103},
    {"transpose_matrix", E, OV_LIST(kTransposeMatrix), OV_FORMS(fTransposeMatrix), 0x0103},
    {"multisample", E, OV_LIST(kMultisample), OV_FORMS(fMultisample), 0x0103},
    {"texture_env_add", N, nullptr, 0, OV_FORMS(fTextureEnvAdd), 0},
    {"texture_cube_map", N, nullptr, 0, OV_FORMS(fTextureCubeMap), 0},
    {"texture_compression", E, OV_LIST(kTextureCompression), OV_FORMS(fTextureCompression), 0x0103},
    {"point_parameters", E, OV_LIST(kPointParameters), OV_FORMS(fPointParameters), 0x0104},
    {"texture_env_combine", N, nullptr, 0, OV_FORMS(fTextureEnvCombine), 0},
    {"texture_env_crossbar", N, nullptr, 0, OV_FORMS(fTextureEnvCrossbar), 0},
    {"depth_texture", N, nullptr, 0, OV_FORMS(fDepthTexture), 0},
    {"shadow", N, nullptr, 0, OV_FORMS(fShadow), 0},
    {"blend_func_separate", E, OV_LIST(kBlendFuncSeparate), OV_FORMS(fBlendFuncSeparate), 0x0104},
    {"window_pos", E, OV_LIST(kWindowPos), OV_FORMS(fWindowPos), 0x0104},
    // Found by name. Its entry points are resolved whatever the flag: the
    // attribute calls in the core form from GL 2.0, all of them in the
    // extension's form when it is advertised.
    {"vertex_program", N, OV_LIST(kVertexProgram), OV_FORMS(fVertexProgram), 0x0200, kVertexAttribCalls},
    {"fragment_program", N, nullptr, 0, OV_FORMS(fFragmentProgram), 0},
    {"vertex_buffer_object", E, OV_LIST(kVertexBufferObject), OV_FORMS(fVertexBufferObject), 0x0105},
    {"occlusion_query", E, OV_LIST(kOcclusionQuery), OV_FORMS(fOcclusionQuery), 0x0105},
    {"shader_objects", E, OV_LIST(kShaderObjects), OV_FORMS(fShaderObjects), 0},
    {"vertex_shader", E, OV_LIST(kVertexShader), OV_FORMS(fVertexShader), 0x0200},
    {"fragment_shader", N, nullptr, 0, OV_FORMS(fFragmentShader), 0},
    {"texture_non_power_of_two", N, nullptr, 0, OV_FORMS(fTextureNonPowerOfTwo), 0},
    {"point_sprite", N, nullptr, 0, OV_FORMS(fPointSprite), 0},
    {"fragment_program_shadow", N, nullptr, 0, OV_FORMS(fFragmentProgramShadow), 0},
    {"draw_buffers", E, OV_LIST(kDrawBuffers), OV_FORMS(fDrawBuffers), 0x0200},
    {"texture_rectangle", N, nullptr, 0, OV_FORMS(fTextureRectangle), 0},
    {"color_buffer_float", E, OV_LIST(kColorBufferFloat), OV_FORMS(fColorBufferFloat), 0x0300},
    {"half_float_pixel", N, nullptr, 0, OV_FORMS(fHalfFloatPixel), 0},
    {"texture_float", N, nullptr, 0, OV_FORMS(fTextureFloat), 0},
    {"pixel_buffer_object", N, nullptr, 0, OV_FORMS(fPixelBufferObject), 0},
    {"abgr", N, nullptr, 0, OV_FORMS(fAbgr), 0},
    {"copy_texture", E, OV_LIST(kCopyTexture), OV_FORMS(fCopyTexture), 0x0102},
    {"vertex_array", E, OV_LIST(kVertexArray), OV_FORMS(fVertexArray), 0x0101},
    {"texture_filter_anisotropic", N, nullptr, 0, OV_FORMS(fTextureFilterAnisotropic), 0},
    {"blend_equation_separate", E, OV_LIST(kBlendEquationSeparate), OV_FORMS(fBlendEquationSeparate), 0x0200},
    {"framebuffer_object", E, OV_LIST(kFramebufferObject), OV_FORMS(fFramebufferObject), 0x0300},
    {"packed_depth_stencil", N, nullptr, 0, OV_FORMS(fPackedDepthStencil), 0},
    {"NV_texture_env_combine4", N, nullptr, 0, OV_FORMS(fNVTextureEnvCombine4), 0},
    {"NV_fence", E, OV_LIST(kNVFence), OV_FORMS(fNVFence), 0},
    {"NV_vertex_program", E, OV_LIST(kNVVertexProgram), OV_FORMS(fNVVertexProgram), 0},
    {"NV_multisample_filter_hint", N, nullptr, 0, OV_FORMS(fNVMultisampleFilterHint), 0},
    {"NV_half_float", E, OV_LIST(kNVHalfFloat), OV_FORMS(fNVHalfFloat), 0},
    {"NV_primitive_restart", N, OV_LIST(kNVPrimitiveRestart), OV_FORMS(fNVPrimitiveRestart), 0},
    {"NV_gpu_program_parameters", N, OV_LIST(kNVGpuProgramParameters), OV_FORMS(fNVGpuProgramParameters), 0},
    {"NVX_instanced_arrays", E, OV_LIST(kNVXInstancedArrays), OV_FORMS(fNVXInstancedArrays), 0},
    {"ATI_texture_env_combine3", N, nullptr, 0, OV_FORMS(fATITextureEnvCombine3), 0},
    {"separate_shader_objects", E, OV_LIST(kSeparateShaderObjects), OV_FORMS(fSeparateShaderObjects), 0x0401},
};

// GLX names here carry their SGI or SGIX suffix in full, so the forms below add nothing.
inline constexpr const char* kSwapControl[] = {"glXSwapIntervalSGI"};
// Both must resolve for video_sync, although g_gl has an entry for glXWaitVideoSyncSGI only.
inline constexpr const char* kVideoSync[] = {"glXGetVideoSyncSGI", "glXWaitVideoSyncSGI"};
// Within the GLX slots this list covers 3 to 8, after one name of swap_control and two of
// video_sync, so glXChooseFBConfigSGIX, second here, has slot 4.
inline constexpr const char* kFbconfig[] = {"glXGetFBConfigAttribSGIX", "glXChooseFBConfigSGIX",
    "glXCreateGLXPixmapWithConfigSGIX", "glXCreateContextWithConfigSGIX",
    "glXGetVisualFromFBConfigSGIX", "glXGetFBConfigFromVisualSGIX"};
inline constexpr const char* kPbuffer[] = {"glXCreateGLXPbufferSGIX", "glXDestroyGLXPbufferSGIX",
    "glXQueryGLXPbufferSGIX", "glXSelectEventSGIX", "glXGetSelectedEventSGIX"};
inline constexpr Form fSwapControl[] = {{"GLX_SGI_swap_control", ""}};
inline constexpr Form fVideoSync[] = {{"GLX_SGI_video_sync", ""}};
inline constexpr Form fFbconfig[] = {{"GLX_SGIX_fbconfig", ""}};
inline constexpr Form fPbuffer[] = {{"GLX_SGIX_pbuffer", ""}};

// A separate table with its own slot numbers, starting again at 0. No row names a core version:
// the GLX 1.3 functions are entries of g_gl that belong to no group.
inline constexpr Group kGLXGroups[] = {
    {"swap_control", E, OV_LIST(kSwapControl), OV_FORMS(fSwapControl), 0},
    {"video_sync", E, OV_LIST(kVideoSync), OV_FORMS(fVideoSync), 0},
    {"fbconfig", E, OV_LIST(kFbconfig), OV_FORMS(fFbconfig), 0},
    {"pbuffer", E, OV_LIST(kPbuffer), OV_FORMS(fPbuffer), 0},
};

#undef OV_LIST
#undef OV_FORMS

// Slot layout: each group's entry points follow those of the groups before it.
template <unsigned N>
constexpr unsigned slotCount(const Group (&groups)[N]) {
  unsigned n = 0;
  for (const Group& g : groups) n += g.entryCount;
  return n;
}
// The slot of a group's first entry, found by adding up the entry counts of the rows before it. In
// kGLGroups the first rows hold 6, 1, 1 and 0 names, so group 4, blend_minmax, begins at slot 8;
// so does the empty texture_lod, which takes no slot. Here N is the row count and hides the
// constant N above.
template <unsigned N>
constexpr unsigned firstSlot(const Group (&groups)[N], unsigned group) {
  unsigned n = 0;
  // Rows before the group only. A group equal to N gives the same total as slotCount; a larger one
  // would read past the table.
  for (unsigned i = 0; i < group; ++i) n += groups[i].entryCount;
  return n;
}

// Both totals are worked out at compile time, so they can serve as array sizes and follow the
// tables with no number to keep by hand. The GLX rows give 1 + 2 + 6 + 5 = 14.
inline constexpr unsigned kGLSlotCount = slotCount(kGLGroups);
inline constexpr unsigned kGLXSlotCount = slotCount(kGLXGroups);

// A string comparison that can run at compile time, which std::strcmp cannot be relied on to do.
// Both pointers must be non-null and end in a zero.
constexpr bool sameName(const char* a, const char* b) {
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // True only if both stopped on their terminating zero: for shadow and shadow_x, a is at its zero
  // and b at an underscore, so the result is false.
  return *a == *b;
}

// Walks each capability list beside its table and requires the same names in the same order and
// number. Being constexpr, it can be evaluated by the static_assert below.
constexpr bool rowsFollowCapabilities() {
  unsigned i = 0;
  bool ok = true;
// Expands to one such statement per capability. Once ok is false, && skips both the comparison and
// the i++, so the first mismatch settles the result and the index goes no further. If the list has
// more names than the table has rows, the read past the end is itself an error in a constant
// expression; if it has fewer, the size comparison after the list fails.
#define OV_CHECK_GL(cap) ok = ok && sameName(kGLGroups[i++].name, #cap);
  OV_GL_CAPABILITIES(OV_CHECK_GL)
#undef OV_CHECK_GL
  ok = ok && i == std::size(kGLGroups);
  i = 0;
#define OV_CHECK_GLX(cap) ok = ok && sameName(kGLXGroups[i++].name, #cap);
  OV_GLX_CAPABILITIES(OV_CHECK_GLX)
#undef OV_CHECK_GLX
  return ok && i == std::size(kGLXGroups);
}
// Lets a capability's position in its list serve as the row index in the matching table; a row
// added or moved on one side alone stops the build here.
static_assert(rowsFollowCapabilities(), "group rows must follow the capability lists");

}  // namespace ov::glgroups
