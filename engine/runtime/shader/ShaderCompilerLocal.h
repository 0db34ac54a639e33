// The shader-compiler layer's records, shared by its two files.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/shader/Glsl.h"
#include "engine/runtime/shader/ShaderCompiler.h"

namespace ov::cglayer {

struct Program {
  glsl::Stage stage = glsl::Stage::Vertex;
  CGprofile profile = 0;
  std::string compiled;  // what cgGetProgramString returns
};

struct Context {
  std::vector<std::unique_ptr<Program>> programs;
};

// Records the error and calls the callback, when one is installed.
void setError(CGerror error);
bool isLive(CGcontext context);
// Hands the program to the context, which owns it from now on.
CGprogram adopt(CGcontext context, std::unique_ptr<Program> program);
void countCompile();

// The compiled text of a linked program: the stage line and one "#var" line
// per active parameter, followed by `source`. False, with the reason in
// *why, when the program uses an input or a uniform type the engine cannot
// feed.
bool describeProgram(GLhandleARB program, glsl::Stage stage, const std::string& source,
                     std::string* compiled, std::string* why);

}  // namespace ov::cglayer
