// Runs f and returns what it printed on standard output. Shared by the tests
// of every folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace vrtest {

template <typename F>
std::string captureStdout(F&& f) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  f();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

}  // namespace vrtest
