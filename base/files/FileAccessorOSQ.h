// brevo::FileAccessorOSQ: the file accessor over one handle of the audio
// middleware's file layer (OSQF_*), the only way the file library reaches
// host files. Host paths are relative to the working directory unless they
// start with "/".
#pragma once

#include "base/files/FileAccessor.h"

struct _osq_fs;

namespace brevo {

class FileAccessorOSQ : public FileAccessor {
 public:
  FileAccessorOSQ();
  // As close.
  ~FileAccessorOSQ() override;

  bool open(const char* path, const OpenInfo* range, bool ownHandle) override;
  // Closes an owned handle; a handle that is not owned stays.
  void close() override;
  s32 getSize() override;
  s32 getRealSize() override;
  s32 seek(vud::Long sectors, SeekMethod method) override;
  s32 readRequest(void* buffer, vud::Long sectors) override;
  s32 getReadSectorCount() override;
  s32 read(void* buffer, vud::Long sectors) override;
  s32 stopRequest() override;
  s32 stop() override;
  bool execute() override;
  s32 getStatus() override;
  s32 setRange(vud::Long startSector, vud::Long sectors) override;
  bool isOpened() const override { return m_pHandle != nullptr; }
  void* getRawHandle() const override { return m_pHandle; }
  // The position in sectors from the range start.
  s32 tell();

 private:
  s32 updateStatus();

  s32 m_nStatus;
  bool m_bOwnHandle;
  s32 m_nRangeStart;
  s32 m_nRangeLength;
  _osq_fs* m_pHandle;
};

}  // namespace brevo
