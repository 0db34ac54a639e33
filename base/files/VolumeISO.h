// brevo::VolumeISO: the plain volume, reading host files of the audio
// middleware's file layer by their local path. The file manager makes one
// and registers it as "ISO" when it starts.
#pragma once

#include "base/files/Volume.h"

namespace brevo {

class FileAccessorOSQ;

class VolumeISO : public Volume {
 public:
  VolumeISO() = default;
  ~VolumeISO() override = default;

  // Keeps an empty volume path. The sector size must be the middleware's
  // (2048): reads are counted in its sectors.
  bool open(const char* path, vud::ULong sectorSize) override;
  void close() override {}
  bool setCurrentDirectory(const char*) override { return false; }
  char* getCurrentDirectory(char*, vud::Long) override { return nullptr; }
  // Both open a new accessor on the whole host file; null when it does not
  // open.
  FileAccessor* getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
  FileAccessor* createSyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
  // Closes and deletes the accessor.
  void closeAsyncAccessor(FileAccessor* accessor) override;
  bool getFileAttribute(const char* path, File::ATTR_INFO* attributes) override;

 private:
  FileAccessorOSQ* openAccessor(const char* path, File::ATTR_INFO* attributes);
};

}  // namespace brevo
