// The presentation benchmarks' graphics: the engine on a 2048 x 768 window
// (a private Xvfb when no display is set), made once per program, and the
// engine set up in a private directory that holds the game's shader set
// where the shader frame looks for it ("./extraShader/Cg"), the working
// directory there while it lives. Header only; include it last: it brings
// the window system's headers, whose macros clash with names of others.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/Primitive.h"
#include "testkit/TempDir.h"
#include "engine/database/bench/BenchGraphics.h"

namespace vrbench {

struct GameGraphics {
  GameGraphics() : graphics(2048, 768) { ov::_sDebug::setConsoleSink(nullptr); }
  bool ready() const { return graphics.why().empty(); }
  BenchGraphics graphics;
};
inline GameGraphics* gameGraphics() {
  static std::unique_ptr<GameGraphics> g = std::make_unique<GameGraphics>();
  return g.get();
}

// The engine's shaders and scene tables and the primitives' work buffer,
// started in the directory and ended in reverse.
class GameDirectory {
 public:
  explicit GameDirectory(const char* name) : m_dir(name) {
    namespace fs = std::filesystem;
    setenv("VUD_DIR", VR_DATA_DIR, 1);
    fs::copy(std::string(VR_DATA_DIR) + "/extraShader", m_dir.file("extraShader"), fs::copy_options::recursive);
    m_cwd = fs::current_path();
    fs::current_path(m_dir.path());
    ov::_sScene::initializeShader();
    ov::_sScene::initialize();
    ov::_sPrimitive::initializeWorkBuffer(0x40000, 0x8000);
  }
  ~GameDirectory() {
    ov::_sPrimitive::terminateWorkBuffer();
    ov::_sPrimitive::resetCurrentState();
    ov::_sScene::terminate();
    ov::_sScene::terminateShader();
    std::filesystem::current_path(m_cwd);
  }
  GameDirectory(const GameDirectory&) = delete;
  GameDirectory& operator=(const GameDirectory&) = delete;

 private:
  vrtest::TempDir m_dir;
  std::filesystem::path m_cwd;
};

}  // namespace vrbench
