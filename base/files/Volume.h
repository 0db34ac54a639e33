// brevo::Volume: what turns a local path into an accessor over the audio
// middleware's file layer and into the file's attributes. Two kinds exist:
// VolumeISO (plain host files; its volume path is empty, which is what marks
// a volume as plain) and VolumeXAF (files packed in an archive).
//
// An accessor from getAsyncAccessor belongs to the volume and is given back
// with closeAsyncAccessor; an accessor from createSyncAccessor belongs to the
// caller, which closes and deletes it.
//
// Thread rules: main thread only.
#pragma once

#include "base/files/File.h"
#include "base/platform/Types.h"
#include "base/reflection/Core.h"

namespace brevo {

class FileAccessor;

class Volume : public palvoren::NonCopyable {
 public:
  static constexpr u32 kPathSize = 256;
  static constexpr u32 kDefaultSectorSize = 2048;

  Volume();
  virtual ~Volume() = default;

  virtual bool open(const char* path, vud::ULong sectorSize) = 0;
  virtual void close() = 0;
  virtual bool setCurrentDirectory(const char* path) = 0;
  // The buffer, or null.
  virtual char* getCurrentDirectory(char* buffer, vud::Long length) = 0;
  virtual FileAccessor* getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) = 0;
  virtual FileAccessor* createSyncAccessor(const char* path, File::ATTR_INFO* attributes) = 0;
  virtual void closeAsyncAccessor(FileAccessor* accessor) = 0;
  virtual bool getFileAttribute(const char* path, File::ATTR_INFO* attributes) = 0;

  const char* getVolumePath() const { return m_szVolumePath; }
  bool isPlain() const { return m_szVolumePath[0] == '\0'; }
  u32 getSectorSize() const { return m_nSectorSize; }

 protected:
  // Keeps a copy of `path`; false (path emptied) when it does not fit.
  bool setVolumePath(const char* path);

  char m_szVolumePath[kPathSize];
  u32 m_nSectorSize;
};

}  // namespace brevo
