// A fixture that brings up the kit's file access over a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "audio/middleware/tests/err_capture.h"
#include "testkit/FileLayer.h"
#include "testkit/Payloads.h"
#include "testkit/TempDir.h"

using vrtest::TempDir;

inline bool AllZero(const u8* buf, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (buf[i] != 0) return false;
  return true;
}

// File access set up over a temporary root directory, with the given
// framework code (1: no threads).
template <int kFramework>
class FileAccessFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    layer.emplace(dir.path().c_str(), kFramework);
    ASSERT_TRUE(layer->isReady());
  }
  void TearDown() override { layer.reset(); }

  TempDir dir{"osqfs"};
  std::optional<vrtest::FileLayer> layer;
  ErrCapture errors;
};
