// The shader-compiler layer: the calls through which the shader manager turns
// shader sources into programs, written for this engine and declared from what
// the manager relies on. Sources are GLSL and compile through the GL driver's
// shader objects on the current context.
//
// cgCreateProgram takes the assembled text (macro prologue, include files,
// source). A "#version" line anywhere in it moves to the front, where GLSL
// wants it. The stage follows the profile (vertex or fragment). The text is
// compiled and linked as a separable program; then the layer asks the driver
// what the program uses and writes the compiled text that cgGetProgramString
// returns and the manager's cache holds:
//
//   !!GLSL vertex                          (or "!!GLSL fragment")
//   #var float4 _Input.Position : $vin.ATTR0 : ATTR0 : 0 : 1
//   #var float4x4 mtxWorld :  : c[0], 4 : 1 : 1
//   #var float4 aLightDirection[0] :  : c[4] : 2 : 1
//   #var float4 aLightDirection[1] :  : c[5] : 2 : 1
//   #var sampler2D texture1 :  : texunit 1 : 3 : 1
//   <the assembled text>
//
// Each "#var" line is one active parameter: type, name, semantic, resource,
// parameter number and the referenced flag. Uniforms take four-float registers
// c[n] in name order (one each, one per array element, one per matrix
// column); samplers the texture unit their name ends in; the vertex inputs
// "_Input_<X>" the generic attribute index fixed for X (see Glsl.h), bound
// before linking. A program that reads another attribute, or a uniform of a
// type the engine cannot feed, fails to compile.
//
// Errors: a failing call records its error, which cgGetError returns (and
// clears), and calls the error callback when one is installed. A failed
// compile also prints the driver's log on standard error.
//
// Handles are checked: a handle the layer did not make, or one already
// destroyed, is an error and not a crash. Main thread only, with the GL
// context current for cgCreateProgram.
#pragma once

#include "base/platform/Types.h"

namespace ov::cglayer {
struct Context;
struct Program;
}  // namespace ov::cglayer

using CGcontext = ov::cglayer::Context*;
using CGprogram = ov::cglayer::Program*;
using CGprofile = s32;
using CGerror = s32;
using CGenum = s32;
using CGbool = s32;
using CGerrorCallbackFunc = void (*)();

inline constexpr CGenum CG_COMPILED_PROGRAM = 4106;
inline constexpr CGenum CG_SOURCE = 4112;

inline constexpr CGprofile CG_PROFILE_VP20 = 6146;
inline constexpr CGprofile CG_PROFILE_FP20 = 6147;
inline constexpr CGprofile CG_PROFILE_VP30 = 6148;
inline constexpr CGprofile CG_PROFILE_FP30 = 6149;
inline constexpr CGprofile CG_PROFILE_ARBVP1 = 6150;
inline constexpr CGprofile CG_PROFILE_FP40 = 6151;
inline constexpr CGprofile CG_PROFILE_ARBFP1 = 7000;
inline constexpr CGprofile CG_PROFILE_VP40 = 7001;

// The layer's errors, one list: name and the text cgGetErrorString gives.
#define OV_CG_ERRORS(X)                                                         \
  X(CG_NO_ERROR, "no error")                                                    \
  X(CG_COMPILER_ERROR, "the program did not compile; the driver's log is on standard error") \
  X(CG_INVALID_CONTEXT_HANDLE_ERROR, "not a live context")                      \
  X(CG_INVALID_PROGRAM_HANDLE_ERROR, "not a live program")                      \
  X(CG_INVALID_PROFILE_ERROR, "not a vertex or fragment profile")               \
  X(CG_INVALID_ENUMERANT_ERROR, "an enumerant the call does not take")          \
  X(CG_INVALID_PARAMETER_ERROR, "a missing text, or an entry other than main")

enum : CGerror {
#define OV_CG_ERROR_ENUM(name, text) name,
  OV_CG_ERRORS(OV_CG_ERROR_ENUM)
#undef OV_CG_ERROR_ENUM
};

// True for a context made by cgCreateContext and not yet destroyed.
CGbool cgIsContext(CGcontext context);
CGcontext cgCreateContext();
// Destroys the context and every program made in it.
void cgDestroyContext(CGcontext context);
// Installs the function called after every error (null: none).
void cgSetErrorCallback(CGerrorCallbackFunc callback);
// Non-zero for the profiles this layer compiles for (see cglayer below).
CGbool cgGLIsProfileSupported(CGprofile profile);
// Compiles `text` (CG_SOURCE) for the profile's stage; `entry` must be null or
// "main"; `args` is not read (the prologue is in the text). Null on failure.
CGprogram cgCreateProgram(CGcontext context, CGenum type, const char* text, CGprofile profile,
                          const char* entry, const char** args);
// The compiled text (CG_COMPILED_PROGRAM), owned by the program; null for an
// invalid handle or another enumerant.
const char* cgGetProgramString(CGprogram program, CGenum which);
// The last error, cleared by the call.
CGerror cgGetError();
const char* cgGetErrorString(CGerror error);
void cgDestroyProgram(CGprogram program);

// The layer's own controls.
namespace ov::cglayer {

// Decides cgGLIsProfileSupported. The default answers yes for
// CG_PROFILE_ARBVP1 and CG_PROFILE_ARBFP1 only, and only when the GL layer
// found GLSL shader objects of that stage and separable programs. Tests
// install their own answer; null restores the default. Returns the previous
// answer.
using ProfileAnswer = bool (*)(CGprofile profile);
ProfileAnswer setProfileAnswer(ProfileAnswer answer);

// How many programs cgCreateProgram has compiled since the process started.
u32 compiledProgramCount();

}  // namespace ov::cglayer
