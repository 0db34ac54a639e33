// The fixture of the file library's tests: it starts the audio middleware's
// file layer and a file manager for each test, over a temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/platform/Types.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "testkit/Compress.h"
#include "testkit/FileLayer.h"
#include "testkit/Payloads.h"
#include "testkit/TempDir.h"
#include "testkit/Wait.h"

namespace brevo::test {

using Bytes = std::vector<u8>;
using vrtest::Deadline;
using vrtest::TempDir;

// A short sleep between frames, so that work on the pool gets time.
inline void pause() { vrtest::pause(20); }

// The compressed-stream image ("PS", method 2) of the bytes.
inline Bytes lzwCompress(const Bytes& bytes) { return vrtest::compressed<palvoren::StreamAdapterLZW>(bytes); }

// Starts the middleware's file layer and a file manager with its own pool of
// two workers; both end with the test.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  FileManager* manager() const { return FileManager::getInstance(); }
  // Runs execute until `done` holds, `frames` frames have passed or 60
  // seconds are up; a frame lasts at least 20 microseconds, so that work on
  // the pool gets time. The number of frames run.
  template <typename Done>
  int runFrames(Done done, int frames = 1 << 30) {
    int n = 0;
    const Deadline deadline(60);
    while (!done() && n < frames && !deadline.passed()) {
      manager()->execute();
      pause();
      ++n;
    }
    return n;
  }

  TempDir m_dir{"brevo"};
  std::optional<vrtest::FileLayer> m_fileLayer;
};

}  // namespace brevo::test
