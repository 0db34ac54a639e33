// The one table through which the engine calls GL and GLX.
//
// Every GL or GLX function the engine calls is an entry of ov::g_gl, typed
// after the system header's prototype. The loader (glh_helper, GLHelper.h)
// fills the table: GLX functions when the helper starts (create_glx), GL
// functions when a context is current (init_extensions). A function that
// belongs to a capability group is filled only when the group's flag is set,
// with the form of its name that the driver advertises.
//
// Before the loader has run, and for every group that is missing, an entry
// holds a stub that does nothing and returns zero, so code running without a
// context never jumps through a null or foreign pointer.
//
// Tests install a recording table instead (GLRecorder.h): the loader then asks
// the recorder's look-up, which answers with recording stubs.
//
// Thread rules: filled and called on the main thread only (the thread that
// holds the GL context).
#pragma once

#include "base/platform/Types.h"
#include "engine/runtime/gl/GLHeaders.h"

namespace ov {

// GL 1.1 functions: always present, asked for by their bare name.
#define OV_GL_CORE_CALLS(X) \
  X(glAlphaFunc)            \
  X(glBlendFunc)            \
  X(glClear)                \
  X(glClearColor)           \
  X(glClearDepth)           \
  X(glClearStencil)         \
  X(glColorMask)            \
  X(glCullFace)             \
  X(glDepthFunc)            \
  X(glDepthMask)            \
  X(glDisable)              \
  X(glEnable)               \
  X(glEnableClientState)    \
  X(glFinish)               \
  X(glFrontFace)            \
  X(glGetError)             \
  X(glGetFloatv)            \
  X(glGetIntegerv)          \
  X(glGetString)            \
  X(glHint)                 \
  X(glLightModeli)          \
  X(glPolygonMode)          \
  X(glPolygonOffset)        \
  X(glReadPixels)           \
  X(glScissor)              \
  X(glStencilFunc)          \
  X(glStencilMask)          \
  X(glStencilOp)            \
  X(glViewport)              \
  X(glBindTexture)           \
  X(glCopyTexSubImage2D)     \
  X(glDeleteTextures)        \
  X(glGenTextures)           \
  X(glGetTexImage)           \
  X(glGetTexLevelParameteriv) \
  X(glGetTexParameteriv)     \
  X(glIsTexture)             \
  X(glPixelStorei)           \
  X(glTexImage2D)            \
  X(glTexParameterf)         \
  X(glTexParameteri)         \
  X(glTexParameterfv)        \
  X(glTexSubImage2D)         \
  X(glFogf)                  \
  X(glFogfv)                 \
  X(glFogi)                  \
  X(glBegin)                 \
  X(glEnd)                   \
  X(glPushClientAttrib)      \
  X(glPopClientAttrib)

// GL functions of a capability group: (entry, group, name in the group's list).
// The entry is spelled as the engine calls it; its pointer is the group's slot
// of the listed name, in whichever form the driver advertised.
#define OV_GL_GROUP_CALLS(X)                                             \
  X(glBlendEquationEXT, blend_minmax, glBlendEquation)                   \
  X(glBlendEquationSeparateEXT, blend_equation_separate, glBlendEquationSeparate) \
  X(glBlendFuncSeparateEXT, blend_func_separate, glBlendFuncSeparate)    \
  X(glBindBufferARB, vertex_buffer_object, glBindBuffer)                 \
  X(glBufferDataARB, vertex_buffer_object, glBufferData)                 \
  X(glDeleteBuffersARB, vertex_buffer_object, glDeleteBuffers)           \
  X(glGenBuffersARB, vertex_buffer_object, glGenBuffers)                 \
  X(glGetBufferSubDataARB, vertex_buffer_object, glGetBufferSubData)     \
  X(glMapBufferARB, vertex_buffer_object, glMapBuffer)                   \
  X(glUnmapBufferARB, vertex_buffer_object, glUnmapBuffer)               \
  X(glPrimitiveRestartIndexNV, NV_primitive_restart, glPrimitiveRestartIndexNV) \
  X(glUseProgramObjectARB, shader_objects, glUseProgramObject)           \
  X(glActiveTextureARB, multi_texture, glActiveTexture)                  \
  X(glBindFramebufferEXT, framebuffer_object, glBindFramebuffer)         \
  X(glCheckFramebufferStatusEXT, framebuffer_object, glCheckFramebufferStatus) \
  X(glDeleteFramebuffersEXT, framebuffer_object, glDeleteFramebuffers)   \
  X(glFramebufferTexture2DEXT, framebuffer_object, glFramebufferTexture2D) \
  X(glGenFramebuffersEXT, framebuffer_object, glGenFramebuffers)         \
  X(glBlitFramebufferEXT, framebuffer_object, glBlitFramebuffer)         \
  X(glCompressedTexImage2DARB, texture_compression, glCompressedTexImage2D) \
  X(glCompressedTexSubImage2DARB, texture_compression, glCompressedTexSubImage2D) \
  X(glGetCompressedTexImageARB, texture_compression, glGetCompressedTexImage) \
  X(glBindProgramARB, vertex_program, glBindProgram)                     \
  X(glDeleteProgramsARB, vertex_program, glDeletePrograms)               \
  X(glGenProgramsARB, vertex_program, glGenProgramsARB)                  \
  X(glIsProgramARB, vertex_program, glIsProgram)                         \
  X(glProgramStringARB, vertex_program, glProgramString)                 \
  X(glAttachObjectARB, shader_objects, glAttachObject)                   \
  X(glCompileShaderARB, shader_objects, glCompileShader)                 \
  X(glCreateProgramObjectARB, shader_objects, glCreateProgramObject)     \
  X(glCreateShaderObjectARB, shader_objects, glCreateShaderObject)       \
  X(glDeleteObjectARB, shader_objects, glDeleteObject)                   \
  X(glGetInfoLogARB, shader_objects, glGetInfoLog)                       \
  X(glGetObjectParameterivARB, shader_objects, glGetObjectParameteriv)   \
  X(glLinkProgramARB, shader_objects, glLinkProgram)                     \
  X(glShaderSourceARB, shader_objects, glShaderSource)                   \
  X(glGetActiveUniformARB, shader_objects, glGetActiveUniform)           \
  X(glGetUniformLocationARB, shader_objects, glGetUniformLocation)       \
  X(glGetUniformfvARB, shader_objects, glGetUniformfv)                   \
  X(glGetUniformivARB, shader_objects, glGetUniformiv)                   \
  X(glBindAttribLocationARB, vertex_shader, glBindAttribLocation)        \
  X(glGetActiveAttribARB, vertex_shader, glGetActiveAttrib)              \
  X(glGetAttribLocationARB, vertex_shader, glGetAttribLocation)          \
  X(glVertexAttribPointerARB, vertex_program, glVertexAttribPointer)     \
  X(glEnableVertexAttribArrayARB, vertex_program, glEnableVertexAttribArray) \
  X(glDisableVertexAttribArrayARB, vertex_program, glDisableVertexAttribArray) \
  X(glDrawArrays, vertex_array, glDrawArrays)                            \
  X(glProgramEnvParameter4fvARB, vertex_program, glProgramEnvParameter4fv) \
  X(glProgramLocalParameter4fvARB, vertex_program, glProgramLocalParameter4fv) \
  X(glGetProgramEnvParameterfvARB, vertex_program, glGetProgramEnvParameterfv) \
  X(glGetProgramLocalParameterfvARB, vertex_program, glGetProgramLocalParameterfv) \
  X(glProgramParameters4fvNV, NV_vertex_program, glProgramParameters4fvNV) \
  X(glProgramParameteri, separate_shader_objects, glProgramParameteri)   \
  X(glGenProgramPipelines, separate_shader_objects, glGenProgramPipelines) \
  X(glDeleteProgramPipelines, separate_shader_objects, glDeleteProgramPipelines) \
  X(glBindProgramPipeline, separate_shader_objects, glBindProgramPipeline) \
  X(glIsProgramPipeline, separate_shader_objects, glIsProgramPipeline)   \
  X(glUseProgramStages, separate_shader_objects, glUseProgramStages)     \
  X(glProgramUniform1fv, separate_shader_objects, glProgramUniform1fv)   \
  X(glProgramUniform2fv, separate_shader_objects, glProgramUniform2fv)   \
  X(glProgramUniform3fv, separate_shader_objects, glProgramUniform3fv)   \
  X(glProgramUniform4fv, separate_shader_objects, glProgramUniform4fv)   \
  X(glProgramUniform1iv, separate_shader_objects, glProgramUniform1iv)   \
  X(glProgramUniform2iv, separate_shader_objects, glProgramUniform2iv)   \
  X(glProgramUniform3iv, separate_shader_objects, glProgramUniform3iv)   \
  X(glProgramUniform4iv, separate_shader_objects, glProgramUniform4iv)   \
  X(glProgramUniformMatrix2fv, separate_shader_objects, glProgramUniformMatrix2fv) \
  X(glProgramUniformMatrix3fv, separate_shader_objects, glProgramUniformMatrix3fv) \
  X(glProgramUniformMatrix4fv, separate_shader_objects, glProgramUniformMatrix4fv) \
  X(glBlendColorEXT, blend_color, glBlendColor)                         \
  X(glDrawRangeElements, draw_range_elements, glDrawRangeElements)       \
  X(glVertexAttrib2fARB, vertex_program, glVertexAttrib2f)               \
  X(glVertexAttrib3fARB, vertex_program, glVertexAttrib3f)               \
  X(glVertexAttrib4fARB, vertex_program, glVertexAttrib4f)               \
  X(glGenQueriesARB, occlusion_query, glGenQueries)                      \
  X(glDeleteQueriesARB, occlusion_query, glDeleteQueries)                \
  X(glBeginQueryARB, occlusion_query, glBeginQuery)                      \
  X(glEndQueryARB, occlusion_query, glEndQuery)                          \
  X(glGetQueryObjectuivARB, occlusion_query, glGetQueryObjectuiv)

// GLX 1.3 functions: filled at start, by their exact names.
#define OV_GLX_CORE_CALLS(X)    \
  X(glXChooseFBConfig)          \
  X(glXChooseVisual)            \
  X(glXCreateContext)           \
  X(glXCreateNewContext)        \
  X(glXCreatePbuffer)           \
  X(glXDestroyContext)          \
  X(glXDestroyPbuffer)          \
  X(glXGetFBConfigAttrib)       \
  X(glXGetClientString)         \
  X(glXGetCurrentContext)       \
  X(glXGetCurrentDrawable)      \
  X(glXIsDirect)                \
  X(glXMakeCurrent)             \
  X(glXQueryExtensionsString)   \
  X(glXQueryServerString)       \
  X(glXQueryVersion)            \
  X(glXSwapBuffers)

// GLX functions of a GLX capability group.
#define OV_GLX_GROUP_CALLS(X)                                  \
  X(glXSwapIntervalSGI, swap_control, glXSwapIntervalSGI)      \
  X(glXWaitVideoSyncSGI, video_sync, glXWaitVideoSyncSGI)      \
  X(glXChooseFBConfigSGIX, fbconfig, glXChooseFBConfigSGIX)    \
  X(glXGetFBConfigAttribSGIX, fbconfig, glXGetFBConfigAttribSGIX) \
  X(glXCreateContextWithConfigSGIX, fbconfig, glXCreateContextWithConfigSGIX) \
  X(glXCreateGLXPbufferSGIX, pbuffer, glXCreateGLXPbufferSGIX) \
  X(glXDestroyGLXPbufferSGIX, pbuffer, glXDestroyGLXPbufferSGIX)

// Every entry, one enumerator each, for the recorder and the name table.
enum class GLEntry : u16 {
#define OV_ENTRY_1(name) name,
#define OV_ENTRY_3(name, group, listed) name,
  OV_GL_CORE_CALLS(OV_ENTRY_1) OV_GL_GROUP_CALLS(OV_ENTRY_3)
  OV_GLX_CORE_CALLS(OV_ENTRY_1) OV_GLX_GROUP_CALLS(OV_ENTRY_3)
#undef OV_ENTRY_1
#undef OV_ENTRY_3
  Count
};

constexpr unsigned kGLEntryCount = static_cast<unsigned>(GLEntry::Count);

struct GLEntryPoints {
#define OV_SLOT_1(name) decltype(&::name) name;
#define OV_SLOT_3(name, group, listed) decltype(&::name) name;
  OV_GL_CORE_CALLS(OV_SLOT_1) OV_GL_GROUP_CALLS(OV_SLOT_3)
  OV_GLX_CORE_CALLS(OV_SLOT_1) OV_GLX_GROUP_CALLS(OV_SLOT_3)
#undef OV_SLOT_1
#undef OV_SLOT_3
};

// The engine's table. Holds the do-nothing stubs until the loader runs.
extern GLEntryPoints g_gl;

// The name of an entry as the engine spells it ("glBlendEquationEXT").
const char* glEntryName(GLEntry entry);

// Asks the driver (or an installed fake) for an entry point by its exact
// name; null when there is none. The system's loader answers every name,
// invented ones included, which is why capability flags never rest on it.
using GLProcLookup = void* (*)(const char* name);
void* glLookup(const char* name);
// Installs a look-up (null restores the system's) and returns the previous.
GLProcLookup setGLProcLookup(GLProcLookup lookup);

// Puts every entry back to its do-nothing stub.
void resetGLEntryPoints();

// Stores a resolved pointer into an entry (the loader's single way in).
// A null pointer puts the entry's do-nothing stub there.
void setGLEntry(GLEntry entry, void* pointer);

// An entry of a table as an untyped pointer (null for GLEntry::Count).
void* glEntryPointer(const GLEntryPoints& table, GLEntry entry);

}  // namespace ov
