// Fixtures of the render adapter's tests: the recording GL and the engine's
// scene tables for a suite, real scene managers on a 2048 x 768 window, each
// with an engine camera attached, and a clean runtime after each test (the
// environments terminated, the deferred-delete list emptied, the switches
// back at their start values). Header only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvContainer.h"
#include "layout/render/QvEnv.h"

namespace rendertest {

// The engine's vertex of format 0x29, as the adapter writes it.
struct EngineVertex {
  float x, y, z;
  ov::_sPolyColor color;  // red, green, blue, alpha bytes
  float u, v;
};
static_assert(sizeof(EngineVertex) == 24);

// A vertex colour as the adapter's own colour record.
inline ov::_sSerial::_sColor8 asColor8(const ov::_sPolyColor& c) { return {c.r, c.g, c.b, c.a}; }

class RenderSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void TearDownTestSuite() {
    ov::_sScene::terminate();
    s_gl.reset();
  }
  void SetUp() override {
    ov::_sSystem::ulWindowSizeX = 2048;
    ov::_sSystem::ulWindowSizeY = 768;
    QvContainer::Init(512);
  }
  void TearDown() override {
    QvEnv::TerminateQvEnv();
    QvContainer::DeleteAll();
    FnkDataInst::_bAutoAttachCamera = true;
    QvEnv::_cameraResourceIndex = 0;
    QvEnv::_particleVtxBufSize = 512;
    managers.clear();
  }

  // A registered scene manager of that number with its own engine camera
  // attached.
  ov::_sSceneManager* manager(u32 number) {
    auto& m = managers.emplace_back(std::make_unique<Managed>());
    m->manager.initialize(number);
    m->manager.attachCamera(&m->camera);
    return &m->manager;
  }

  struct Managed {
    ov::_sSceneManager manager;
    ov::_sCamera camera;
  };
  std::vector<std::unique_ptr<Managed>> managers;
  vrtest::ConsoleCapture console;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

}  // namespace rendertest
