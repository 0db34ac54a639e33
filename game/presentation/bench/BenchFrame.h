// What the presentation's drawing benchmarks share: the engine's graphics on
// a 2048 x 768 window for the whole program, and the working directory
// holding the game's shader set where the shader frame looks for it
// ("./extraShader/Cg") with the engine's tables up while it lives. Header
// only; the program defines VR_DATA_DIR. Main thread only.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/Primitive.h"
#include "testkit/TempDir.h"
// Last: it brings the window system's headers, whose macros clash with names above.
#include "engine/database/bench/BenchGraphics.h"

namespace vrbench {

struct Graphics {
  Graphics() : graphics(2048, 768) { ov::_sDebug::setConsoleSink(nullptr); }
  bool ready() const { return graphics.why().empty(); }
  BenchGraphics graphics;
};

// Made on first use, kept to the end of the program.
inline Graphics* context() {
  static std::unique_ptr<Graphics> g = std::make_unique<Graphics>();
  return g.get();
}

class ShaderFrameDirectory {
 public:
  explicit ShaderFrameDirectory(const char* name) : m_dir(name) {
    setenv("VUD_DIR", VR_DATA_DIR, 1);
    std::filesystem::copy(std::string(VR_DATA_DIR) + "/extraShader", m_dir.file("extraShader"),
                          std::filesystem::copy_options::recursive);
    m_cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    ov::_sScene::initializeShader();
    ov::_sScene::initialize();
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  }
  ~ShaderFrameDirectory() {
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sPrimitive::resetCurrentState();
    ov::_sScene::terminate();
    ov::_sScene::terminateShader();
    std::filesystem::current_path(m_cwd);
  }
  ShaderFrameDirectory(const ShaderFrameDirectory&) = delete;
  ShaderFrameDirectory& operator=(const ShaderFrameDirectory&) = delete;

 private:
  vrtest::TempDir m_dir;
  std::filesystem::path m_cwd;
};

}  // namespace vrbench
