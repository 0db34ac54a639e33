// Opens arbitrary bytes as an archive and looks paths up in it: the listed
// files, a path taken from the input, and the awkward forms ("..", ".",
// separators); then reads the small listed files through the file manager.
//
// Input: byte 0 is the length n (0-63) of the lookup path in bytes 1..n;
// the rest is the main archive file. Two valid sub-volume files lie beside it
// so that archives with three volume files can open.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeXAF.h"
#include "base/files/XafFormat.h"
#include "testkit/FileLayer.h"
#include "testkit/TempDir.h"

namespace {

vrtest::TempDir* g_directory = nullptr;
std::string g_archive;

void writeFile(const std::string& name, const u8* data, size_t size) {
  if (g_directory->write(name, std::vector<unsigned char>(data, data + size)).empty()) std::abort();
}

void lookups(brevo::VolumeXAF& volume, const char* path) {
  brevo::File::ATTR_INFO attributes;
  volume.searchRecordByPath(path);
  volume.getFileAttribute(path, &attributes);
  if (volume.setCurrentDirectory(path)) {
    char buffer[300];
    for (int length : {1, 2, 7, 40, 300}) volume.getCurrentDirectory(buffer, length);
    volume.searchRecordByPath("..");
    volume.searchRecordByPath("../..");
  }
  volume.setCurrentDirectory("/.");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static vrtest::FileLayer layer;
  static vrtest::TempDir directory("brevo_fuzz");
  g_directory = &directory;
  g_archive = directory.file("f.xaf");
  u8 sub[3 * 2048] = {};
  for (u32 k = 1; k <= 2; ++k) {
    u8 tag[brevo::xaf::kSubVolumeTagSize];
    brevo::xaf::makeSubVolumeTag(tag, k);
    std::memcpy(sub, tag, sizeof(tag));
    char path[64];
    brevo::xaf::subVolumePath(path, sizeof(path), "f.xaf", k);
    writeFile(path, sub, sizeof(sub));
  }
  if (brevo::FileManager::create(nullptr, 1, nullptr) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t pathLength = data[0] % 64;
  if (size < 1 + pathLength) return 0;
  const std::string path(reinterpret_cast<const char*>(data + 1), pathLength);
  writeFile("f.xaf", data + 1 + pathLength, size - 1 - pathLength);

  brevo::VolumeXAF volume;
  if (!volume.open(g_archive.c_str(), 2048)) return 0;
  brevo::FileManager* manager = brevo::FileManager::getInstance();
  manager->registerVolume(&volume, "fz");

  if (volume.createFileList()) {
    char** list = volume.getFileList();
    for (u32 i = 0; i < volume.getFileCount(); ++i) {
      lookups(volume, list[i]);
      brevo::File::ATTR_INFO attributes;
      // Reading is bounded to small files to keep the run quick.
      if (i < 4 && volume.getFileAttribute(list[i], &attributes) && attributes.nSize >= 0 &&
          attributes.nSize <= (1 << 20)) {
        brevo::File file;
        file.loadAuto((std::string("fz:") + list[i]).c_str());
      }
    }
  }
  lookups(volume, path.c_str());
  for (const char* p : {"..", ".", "/", "\\", "a/../b", "//", "./.", "../../..", "\\..\\."}) lookups(volume, p);

  manager->unregisterVolume("fz");
  return 0;
}
