// The constant table and the program loaders on arbitrary compiled text (a
// damaged or hostile cache file), on the recording driver.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderConstantNames.h"
#include "engine/runtime/shader/ShaderConstantTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input has no terminator, so it is copied by size; c_str() then supplies one. A zero byte
  // inside the input ends the text early for the readers below.
  const std::string text(reinterpret_cast<const char*>(data), size);
  ov::_sShaderConstantTable table;
  table.initialize(text.c_str(), true);
  // Looks up each name the engine knows, whether or not the text declared it.
  for (const char* name : ov::kShaderConstantNames) {
    ov::_sShaderConstantTable::ShaderParam p{};
    table.getParameter(name, &p);
  }
  const f32 registers[16] = {};
  for (const auto& [name, param] : table.getParameterMap()) {
    table.addShaderParamID(name.c_str(), static_cast<u32>(param.index));
  }

  // Declared before the shaders, so it is still there for the GL calls they make up to and
  // including destroy.
  ov::GLRecorder recorder;
  ov::_sVertexShader vs(0, "fuzz", nullptr);
  vs.initialize(text.c_str());
  ov::_sPixelShader ps(1, "fuzz", nullptr);
  ps.initialize(text.c_str());
  for (const auto& [name, param] : vs.getShaderConstTable()->getParameterMap()) {
    vs.getShaderConstTable()->setFloatArray(&param, 4, registers);
  }
  vs.destroy();
  ps.destroy();
  return 0;
}
