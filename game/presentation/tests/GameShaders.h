// The game's shader set in a private copy, with a shader manager of its own
// (the engine's defaults) in place of the suite's while it lives. Header only;
// the test program defines VR_DATA_DIR.
#pragma once

#include <filesystem>
#include <string>

#include "engine/runtime/Scene.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/presentation/ExtraShader.h"
#include "testkit/TempDir.h"

namespace vrtest {

// A shader manager of its own with the engine's defaults, in place of the
// suite's while it lives, and a private copy of the game's set.
class GameShaders {
 public:
  GameShaders() : m_dir("extra_shader") {
    std::filesystem::copy(std::string(VR_DATA_DIR) + "/extraShader/Cg", m_dir.path(), std::filesystem::copy_options::recursive);
    m_previous = ov::_sScene::pShaderManager;
    m_manager = new ov::_sShaderManager;
    m_manager->initialize();
    ov::_sScene::pShaderManager = m_manager;
  }
  ~GameShaders() {
    ov::_sScene::pShaderManager = m_previous;
    m_manager->terminate();
    delete m_manager;
  }
  GameShaders(const GameShaders&) = delete;
  GameShaders& operator=(const GameShaders&) = delete;

  bool init() const { return ExtraShader::init(list().c_str(), vs().c_str(), ps().c_str()); }
  std::string list() const { return m_dir.file("shaderList.txt"); }
  std::string vs() const { return m_dir.file("vs"); }
  std::string ps() const { return m_dir.file("ps"); }
  const vrtest::TempDir& dir() const { return m_dir; }
  ov::_sShaderManager& manager() { return *m_manager; }

 private:
  vrtest::TempDir m_dir;
  ov::_sShaderManager* m_manager = nullptr;
  ov::_sShaderManager* m_previous = nullptr;
};

// The game's set where the shader frame looks for it ("./extraShader/Cg"):
// a working directory of its own holding a link to a private copy of the
// set, current while the object lives.
class GameShaderRoot {
 public:
  explicit GameShaderRoot(const char* name) : m_root(name) {
    std::filesystem::create_directories(m_root.file("extraShader"));
    std::filesystem::create_directory_symlink(m_set.dir().path(), m_root.file("extraShader/Cg"));
    m_cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_root.path());
  }
  ~GameShaderRoot() { std::filesystem::current_path(m_cwd); }
  GameShaderRoot(const GameShaderRoot&) = delete;
  GameShaderRoot& operator=(const GameShaderRoot&) = delete;

  GameShaders& set() { return m_set; }
  const vrtest::TempDir& root() const { return m_root; }

 private:
  GameShaders m_set;
  vrtest::TempDir m_root;
  std::filesystem::path m_cwd;
};

}  // namespace vrtest
