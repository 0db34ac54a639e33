// The game's shader set in a private copy, with a shader manager of its own
// (the engine's defaults) in place of the suite's while it lives. Header only;
// the test program defines VR_DATA_DIR.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "game/presentation/ExtraShader.h"
#include "game/presentation/LightScattering.h"
#include "testkit/TempDir.h"

namespace vrtest {

// A shader manager of its own with the engine's defaults, in place of the
// suite's while it lives, and a private copy of the game's set.
class GameShaders {
 public:
  GameShaders() : m_dir("extra_shader") {
    namespace fs = std::filesystem;
    fs::copy(std::string(VR_DATA_DIR) + "/extraShader/Cg", m_dir.path(), fs::copy_options::recursive);
    // The sources only: a program run from the build's data directory has
    // left its compiled programs beside them, and a start from those would
    // compile nothing.
    std::vector<fs::path> compiled;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir.path())) {
      if (entry.path().extension() == ".asm_gl") compiled.push_back(entry.path());
    }
    for (const fs::path& file : compiled) fs::remove(file);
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

// The sky program's formula (see the set's README) for a unit direction from
// the dome's centre and the cloud layer's value; not clamped (the back
// buffer holds it as it is, the window clamps it to 0..1).
inline f32 skyChannel(const vrbLightScattering& s, int ch, const f32 d[3], f32 cloud) {
  const f32 c = -(d[0] * s.m_fSunDirection[0] + d[1] * s.m_fSunDirection[1] + d[2] * s.m_fSunDirection[2]);
  const f32 rayleigh = 0.0596831f * (1 + c * c);
  const f32 mie = s.m_fPhase[0] / std::pow(s.m_fPhase[1] - s.m_fPhase[2] * c, 1.5f);
  const f32 t = s.m_fOutFactor / (std::max(d[1], 0.0f) + 0.1f);
  const f32 ext = std::exp(-(s.m_fRayleighScaled[ch] + s.m_fMieScaled[ch]) * t);
  const f32 ins = (s.m_fRayleighScaled[ch] * rayleigh + s.m_fMieScaled[ch] * mie) * s.m_fInvSum[ch] *
                  s.m_fSunColor[ch] * (1 - ext) * s.m_fInFactor;
  return ins + cloud * ext;
}

}  // namespace vrtest
