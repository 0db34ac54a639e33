#include "base/files/tests/FilesTest.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqm.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZW.h"

namespace brevo::test {

namespace {

int removeEntry(const char* path, const struct stat*, int, FTW*) { return std::remove(path); }

}  // namespace

TempDir::TempDir() {
  char name[] = "/tmp/brevo_XXXXXX";
  const char* made = mkdtemp(name);
  EXPECT_NE(made, nullptr);
  m_root = made != nullptr ? made : "/tmp";
}

TempDir::~TempDir() {
  if (m_root != "/tmp") nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void TempDir::makeDirectory(const std::string& name) const {
  std::string partial = m_root;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    partial += "/" + name.substr(start, end - start);
    mkdir(partial.c_str(), 0755);
    start = end + 1;
  }
}

void TempDir::write(const std::string& name, const Bytes& bytes) const {
  const size_t slash = name.rfind('/');
  if (slash != std::string::npos) makeDirectory(name.substr(0, slash));
  FILE* f = std::fopen(path(name).c_str(), "wb");
  ASSERT_NE(f, nullptr) << path(name);
  if (!bytes.empty()) {
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  }
  std::fclose(f);
}

namespace {
s64 nowMicroseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<s64>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}
}  // namespace

Deadline::Deadline(int seconds) : m_end(nowMicroseconds() + static_cast<s64>(seconds) * 1000000) {}

bool Deadline::passed() const { return nowMicroseconds() > m_end; }

void pause() { usleep(20); }

Bytes pattern(size_t n, u32 seed) {
  Bytes out(n);
  u32 x = seed * 2654435761u + 1u;
  for (size_t i = 0; i < n; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    out[i] = static_cast<u8>(x >> 24);
  }
  return out;
}

Bytes text(size_t n, u32 seed) {
  static const char* const words[] = {"stage ", "enemy ", "anim ", "model ", "bank ", "ride ", "gun ", "\n"};
  Bytes out;
  out.reserve(n);
  u32 x = seed + 7u;
  while (out.size() < n) {
    x = x * 1103515245u + 12345u;
    for (const char* w = words[(x >> 16) % 8]; *w != '\0' && out.size() < n; ++w) out.push_back(static_cast<u8>(*w));
  }
  return out;
}

Bytes lzwCompress(const Bytes& bytes) {
  palvoren::MemoryStream sink;
  sink.initializeWriteBuffer(0);
  {
    palvoren::StreamAdapterLZW coder;
    coder.initialize(palvoren::Stream::MODE_NONE);
    coder.attach(&sink, false);
    coder.initializeWrite();
    if (!bytes.empty()) coder.write(bytes.data(), static_cast<u32>(bytes.size()));
  }
  return Bytes(sink.getWriteData(), sink.getWriteData() + sink.getWriteSize());
}

Bytes readHostFile(const std::string& path) {
  Bytes out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  u8 buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return out;
}

void FilesTest::SetUp() {
  startFileLayer();
  ASSERT_NE(FileManager::create(nullptr, 2, nullptr), nullptr);
}

void FilesTest::TearDown() {
  FileManager::destroy();
  endFileLayer();
}

void startFileLayer() { ASSERT_EQ(OSQLINUX_SetupFileAccess(nullptr, OSQM_FRAMEWORK_NOTHRD), 1); }

void endFileLayer() { OSQLINUX_ShutdownFileAccess(); }

}  // namespace brevo::test
