// A directory of its own under the system's temporary folder ($TMPDIR, else
// /tmp), removed with everything in it when the object goes. For tests,
// benchmarks and fuzz targets alike: a directory that cannot be made ends the
// program with a message rather than letting it write elsewhere.
#pragma once

#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace vrtest {

class TempDir {
 public:
  explicit TempDir(const char* stem = "vrride") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/" + stem + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a temporary directory %s\n", pattern.c_str());
      std::abort();
    }
    m_path = pattern;
  }
  ~TempDir() { nftw(m_path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return m_path; }
  // The full path of `name` inside the directory.
  std::string file(const std::string& name) const { return m_path + "/" + name; }

  // Creates the directory `name` and those above it.
  void makeDirectory(const std::string& name) const {
    for (size_t end = name.find('/');; end = name.find('/', end + 1)) {
      mkdir(file(name.substr(0, end)).c_str(), 0755);
      if (end == std::string::npos) break;
    }
  }

  // Writes the file `name` (and the directories above it); its full path, or
  // "" when it cannot be written.
  std::string write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) makeDirectory(name.substr(0, slash));
    const std::string full = file(name);
    FILE* f = std::fopen(full.c_str(), "wb");
    if (f == nullptr) return "";
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written ? full : "";
  }

 private:
  static int removeEntry(const char* path, const struct stat*, int, FTW*) { return std::remove(path); }

  std::string m_path;
};

// The whole content of a host file; empty when it cannot be read.
inline std::vector<unsigned char> readFile(const std::string& path) {
  std::vector<unsigned char> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return out;
  unsigned char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(f);
  return out;
}

}  // namespace vrtest
