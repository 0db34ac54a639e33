// The GLSL program kind, made by GpuProgram::load.
#pragma once

#include <memory>

#include "engine/runtime/shader/GpuProgram.h"

namespace ov {

// Links the compiled GLSL text (it begins with glsl::kMarker) for the stage.
std::unique_ptr<GpuProgram> loadGlslProgram(GpuProgram::Stage stage, const char* text,
                                            const _sShaderConstantTable& table);

}  // namespace ov
