// The fixture of the drawing tests on the recording driver: a GL 2.1 driver
// with assembly programs, the render state cache started on it, and a
// shader manager without sources whose constant block the drawing writes
// (ConstantBlock.h). Header only; main thread.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/scene/tests/ConstantBlock.h"

namespace vrtest {

class RecordedDraw : public testing::Test {
 protected:
  using Calls = std::vector<std::string>;

  RecordedDraw() {
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_fragment_program";
    ov::g_glh_helper.init_extensions();
    ov::_sRender::initializeRenderStatus();
    shaders = std::make_unique<ConstantBlock>();
    constants = &**shaders;
  }

  Calls callsOf(const char* name) const { return recorder.callsOf(name); }

  ov::GLRecorder recorder;
  std::unique_ptr<ConstantBlock> shaders;
  ov::_sShaderConstant* constants = nullptr;
};

}  // namespace vrtest
