// A test suite whose tests share one private Xvfb, started before the first
// and stopped after the last, with Mesa's software renderer. A test is
// skipped, with the reason, when no server could be started: derived SetUp
// functions call XvfbSuite::SetUp() first and return when IsSkipped().
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <memory>

#include "testkit/XvfbServer.h"

namespace vrtest {

class XvfbSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_server = std::make_unique<XvfbServer>();
    if (s_server->running()) {
      setenv("DISPLAY", s_server->display().c_str(), 1);
      setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
      // The driver keeps no shader cache under the home directory.
      setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    }
  }
  static void TearDownTestSuite() { s_server.reset(); }

  void SetUp() override {
    if (!s_server->running()) GTEST_SKIP() << s_server->why();
  }

  static inline std::unique_ptr<XvfbServer> s_server;
};

}  // namespace vrtest
