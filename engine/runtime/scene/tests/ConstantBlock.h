// A shader manager whose start fails for want of sources but leaves its
// constant block, which the render layer writes into: installed as the
// scene's manager while it lives. Header only; one at a time; main thread.
#pragma once

#include <cstdlib>
#include <string>

#include "engine/runtime/Scene.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace vrtest {

class ConstantBlock {
 public:
  ConstantBlock() {
    const char* saved = std::getenv("VUD_DIR");
    const std::string keep = saved != nullptr ? saved : "";
    setenv("VUD_DIR", m_dir.path().c_str(), 1);
    captureStderr([this] { m_manager.initialize(); });
    if (saved != nullptr) {
      setenv("VUD_DIR", keep.c_str(), 1);
    } else {
      unsetenv("VUD_DIR");
    }
    ov::_sScene::pShaderManager = &m_manager;
  }
  ~ConstantBlock() {
    ov::_sScene::pShaderManager = nullptr;
    ov::_sShaderManager::clearShadowingShader();
    ov::_sShaderManager::setVertexAttr(nullptr);
  }
  ConstantBlock(const ConstantBlock&) = delete;
  ConstantBlock& operator=(const ConstantBlock&) = delete;

  ov::_sShaderConstant& operator*() { return *m_manager.getShaderConstant(); }
  ov::_sShaderConstant* operator->() { return m_manager.getShaderConstant(); }
  ov::_sShaderManager& manager() { return m_manager; }

  // A shader of two ARB programs (needs the ARB program groups), the vertex
  // program declaring the given "#var" lines; null when it cannot be made.
  ov::_sShader* addShader(const std::string& name, const std::string& vertexVars = "") {
    const std::string vs = "vs_" + name, ps = "ps_" + name;
    if (!m_manager.addVertexShaderFromCompiledCode(vs.c_str(), ("!!ARBvp1.0\n" + vertexVars + "END\n").c_str(),
                                                   nullptr) ||
        !m_manager.addPixelShaderFromCompiledCode(ps.c_str(), "!!ARBfp1.0\nEND\n") ||
        !m_manager.addShader(name.c_str(), vs.c_str(), ps.c_str())) {
      return nullptr;
    }
    return m_manager.getShaderByName(name.c_str());
  }

 private:
  TempDir m_dir{"material_shaders"};
  ov::_sShaderManager m_manager;
};

}  // namespace vrtest
