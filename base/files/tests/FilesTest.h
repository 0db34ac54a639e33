// Shared helpers of the file library's tests: temporary directories with
// real host files, deterministic contents, LZW-compressed images, and a
// fixture that starts the audio middleware's file layer and a file manager
// for each test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/platform/Types.h"

namespace brevo::test {

using Bytes = std::vector<u8>;

// A limit on how long a test waits for something that should happen soon.
class Deadline {
 public:
  explicit Deadline(int seconds);
  bool passed() const;

 private:
  s64 m_end;
};

// A short sleep between frames.
void pause();

// A directory under the system's temporary folder, removed with everything
// in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& root() const { return m_root; }
  std::string path(const std::string& name) const { return m_root + "/" + name; }
  // Creates the file (and the directories above it).
  void write(const std::string& name, const Bytes& bytes) const;
  void makeDirectory(const std::string& name) const;

 private:
  std::string m_root;
};

// n bytes that differ with the seed and are poorly compressible.
Bytes pattern(size_t n, u32 seed);
// n bytes of text that compresses well.
Bytes text(size_t n, u32 seed);
// The compressed-stream image ("PS", method 2) of the bytes.
Bytes lzwCompress(const Bytes& bytes);
Bytes readHostFile(const std::string& path);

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

  TempDir m_dir;
};

// Starts and ends the middleware's file layer without a file manager.
void startFileLayer();
void endFileLayer();

}  // namespace brevo::test
