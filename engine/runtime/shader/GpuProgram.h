// A vertex or pixel program as the driver holds it. Two kinds sit behind one
// interface, chosen by the compiled text:
//  - ARB assembly ("!!ARBvp1.0", "!!ARBfp1.0"): loaded with the ARB program
//    calls and bound to GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB; its
//    registers are the program's environment or local parameters;
//  - the shader-compiler layer's GLSL text ("!!GLSL vertex", "!!GLSL
//    fragment", see ShaderCompiler.h): linked as a separable program and
//    bound into the stage of one program pipeline, so that vertex and pixel
//    programs still bind independently; its registers map to its uniforms by
//    the "#var" lines (register i of a matrix is its column i).
// Tests drive both through the recording GL table.
//
// Load errors (the driver refusing the text) are written to standard error;
// the program still exists and binding it binds nothing useful, as with an
// ARB program that failed to load.
//
// Main thread only, with the GL context current.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "engine/runtime/shader/Glsl.h"

namespace ov {

class _sShaderConstantTable;

class GpuProgram {
 public:
  using Stage = glsl::Stage;

  // Loads the text for the stage. `table` holds the text's parameters (the
  // GLSL kind takes its attribute bindings, texture units and registers from
  // it). Never null.
  static std::unique_ptr<GpuProgram> load(Stage stage, const char* text, const _sShaderConstantTable& table);

  // Deletes the driver's program.
  virtual ~GpuProgram() = default;
  GpuProgram(const GpuProgram&) = delete;
  GpuProgram& operator=(const GpuProgram&) = delete;

  // Makes the program current for its stage.
  virtual void bind() const = 0;
  // Writes count registers of four floats from data, starting at `first`.
  // asArray: the values are one array (the ARB kind may batch them).
  // Registers the program does not have are skipped.
  virtual void setRegisters(u32 first, u32 count, const f32* data, bool asArray) = 0;
  // The driver's name of the program; 0 when the driver made none.
  virtual u32 getName() const = 0;

  Stage getStage() const { return m_stage; }

  // Takes every GLSL program off the pipeline binding (ARB programs and fixed
  // function then apply). The next bind of a GLSL program binds it again.
  static void unbindPipeline();

 protected:
  explicit GpuProgram(Stage stage) : m_stage(stage) {}

  // The GLSL program used for the stage of the pipeline (0: none).
  static void usePipelineStage(Stage stage, u32 program);
  // Takes the program off the pipeline when the stage uses it (before the
  // program goes).
  static void dropFromPipeline(Stage stage, u32 program);

 private:
  Stage m_stage;
};

}  // namespace ov
