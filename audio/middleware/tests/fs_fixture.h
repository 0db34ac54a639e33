// Temporary directories with generated files, and a fixture that brings up
// the kit's file access over one.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/tests/err_capture.h"

// The byte at offset i of a generated file: differs from sector to sector.
inline u8 PatternByte(size_t i) { return (u8)(i * 131 + i / 2048 * 7 + 1); }

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/osqfs_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) m_path = buf.data();
  }
  ~TempDir() {
    if (!m_path.empty()) std::system(("rm -rf '" + m_path + "'").c_str());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  std::string file(const std::string& name) const { return m_path + "/" + name; }

  // Writes `size` pattern bytes; returns the full path.
  std::string write(const std::string& name, size_t size) const {
    std::string full = file(name);
    FILE* fp = std::fopen(full.c_str(), "wb");
    std::vector<u8> chunk(1 << 16);
    for (size_t done = 0; fp && done < size;) {
      size_t n = std::min(chunk.size(), size - done);
      for (size_t i = 0; i < n; i++) chunk[i] = PatternByte(done + i);
      std::fwrite(chunk.data(), 1, n, fp);
      done += n;
    }
    if (fp) std::fclose(fp);
    return full;
  }

 private:
  std::string m_path;
};

// True when buf holds the pattern of file offsets [from, from + n).
inline bool HasPattern(const u8* buf, size_t from, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (buf[i] != PatternByte(from + i)) return false;
  return true;
}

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
    ASSERT_FALSE(dir.path().empty());
    OSQLINUX_FSPRM prm{dir.path().c_str()};
    ASSERT_EQ(OSQLINUX_SetupFileAccess(&prm, kFramework), 1);
  }
  void TearDown() override { OSQLINUX_ShutdownFileAccess(); }

  TempDir dir;
  ErrCapture errors;
};
