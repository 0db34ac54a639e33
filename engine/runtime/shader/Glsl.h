// What the shader-compiler layer and the GLSL program loader share: the stage
// marker that opens a compiled GLSL text, the engine's vertex inputs with the
// generic attribute index each is read from, the uniform types the register
// model can feed, and making one separable GLSL program on the driver.
//
// Conventions of the engine's GLSL sources (the README beside the shaders
// repeats them for shader authors):
//  - vertex inputs are generic attributes named "_Input_<X>", X one of the
//    names of kInputs; the compiled text names them "_Input.<X>";
//  - uniforms are fed through numbered four-float registers, handed out in
//    name order: one per float, vector or int, one per array element, one per
//    matrix column;
//  - a sampler's texture unit is the number its name ends in (0 without one).
//
// Main thread only, with a GL context current for the GL calls.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/Types.h"
#include "engine/runtime/gl/GLHeaders.h"

namespace ov::glsl {

enum class Stage : u8 { Vertex, Pixel };

// The first line of a compiled GLSL text, by stage; ARB assembly begins "!!ARB".
inline constexpr std::string_view kMarker = "!!GLSL ";
inline constexpr const char* kStageLine[] = {"!!GLSL vertex", "!!GLSL fragment"};

// The engine's vertex inputs. The indices agree with the resource words the
// constant table reads (POSITION 0, WEIGHT 1, NORMAL 2, COLOR0 3, TEXCOORD0 8,
// TEXCOORD1 9) and place the others on free generic indices.
struct Input {
  const char* name;
  u8 index;
};
inline constexpr Input kInputs[] = {
    {"Position", 0}, {"Weight0", 1},   {"Normal", 2},     {"Color", 3},
    {"Weight1", 4},  {"Tangent", 6},   {"Binormal", 7},   {"TexCoord0", 8},
    {"TexCoord1", 9}, {"TexCoord2", 10}, {"TexCoord3", 11},
};
inline constexpr std::string_view kInputPrefix = "_Input_";      // in GLSL
inline constexpr std::string_view kInputParameter = "_Input.";   // in the compiled text

// The input named X (without prefix), or null.
const Input* findInput(std::string_view name);

// How a uniform type takes its registers.
enum class Feed : u8 { Float, Int, Matrix, Sampler };

// type | name in the compiled text | components | registers per element | feed
struct UniformType {
  GLenum gl;
  const char* varName;
  u8 components;
  u8 registers;
  Feed feed;
};
inline constexpr UniformType kUniformTypes[] = {
    {GL_FLOAT, "float", 1, 1, Feed::Float},
    {GL_FLOAT_VEC2_ARB, "float2", 2, 1, Feed::Float},
    {GL_FLOAT_VEC3_ARB, "float3", 3, 1, Feed::Float},
    {GL_FLOAT_VEC4_ARB, "float4", 4, 1, Feed::Float},
    {GL_INT, "int", 1, 1, Feed::Int},
    {GL_INT_VEC2_ARB, "int2", 2, 1, Feed::Int},
    {GL_INT_VEC3_ARB, "int3", 3, 1, Feed::Int},
    {GL_INT_VEC4_ARB, "int4", 4, 1, Feed::Int},
    {GL_BOOL_ARB, "bool", 1, 1, Feed::Int},
    {GL_BOOL_VEC2_ARB, "bool2", 2, 1, Feed::Int},
    {GL_BOOL_VEC3_ARB, "bool3", 3, 1, Feed::Int},
    {GL_BOOL_VEC4_ARB, "bool4", 4, 1, Feed::Int},
    {GL_FLOAT_MAT2_ARB, "float2x2", 2, 2, Feed::Matrix},
    {GL_FLOAT_MAT3_ARB, "float3x3", 3, 3, Feed::Matrix},
    {GL_FLOAT_MAT4_ARB, "float4x4", 4, 4, Feed::Matrix},
    {GL_SAMPLER_1D_ARB, "sampler1D", 1, 0, Feed::Sampler},
    {GL_SAMPLER_2D_ARB, "sampler2D", 1, 0, Feed::Sampler},
    {GL_SAMPLER_3D_ARB, "sampler3D", 1, 0, Feed::Sampler},
    {GL_SAMPLER_CUBE_ARB, "samplerCUBE", 1, 0, Feed::Sampler},
    {GL_SAMPLER_1D_SHADOW_ARB, "sampler1DShadow", 1, 0, Feed::Sampler},
    {GL_SAMPLER_2D_SHADOW_ARB, "sampler2DShadow", 1, 0, Feed::Sampler},
    {GL_SAMPLER_2D_RECT_ARB, "samplerRECT", 1, 0, Feed::Sampler},
};

// The row of a GL type, or null for a type the engine cannot feed.
const UniformType* findUniformType(GLenum type);

// Texture units a sampler may name.
inline constexpr u32 kTextureUnits = 16;
// The unit a sampler's name fixes: the decimal number it ends in, 0 without
// one; kTextureUnits or more when the number is too large.
u32 samplerUnit(std::string_view name);

// One generic attribute binding made before linking.
struct AttributeBinding {
  std::string glslName;
  u32 index;
};

// Compiles `source` (length bytes) as the stage's shader, binds the given
// attributes and links it into a separable program. Returns the program, or 0
// with the driver's compile or link log in *log.
GLhandleARB buildProgram(Stage stage, const char* source, size_t length,
                         const AttributeBinding* bindings, size_t bindingCount, std::string* log);

// One active uniform or attribute of a linked program.
struct ActiveParameter {
  std::string name;  // an array's without its "[0]"
  GLint size;        // array elements; 1 for a plain parameter
  GLenum type;
  bool array;
};
// The program's active uniforms (attributes with `attributes`), built-in
// state ("gl_...") left out.
std::vector<ActiveParameter> activeParameters(GLhandleARB program, bool attributes);

// An object's GL_OBJECT_*_ARB parameter.
GLint objectParameter(GLhandleARB object, GLenum which);

}  // namespace ov::glsl
