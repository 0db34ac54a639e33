// Splits arbitrary names into device and path and opens them on a recording
// device and on the memory device (whose names carry an address and a size;
// nothing is read from the address).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "audio/middleware/cvfs.h"
#include "audio/middleware/mfci.h"

namespace {

size_t host_path_len = 0;

void* HostOpen(const char* path, s32, s32) {
  host_path_len = std::strlen(path);
  return reinterpret_cast<void*>(1);
}
void HostClose(void*) {}

const CVFS_DEVIF* HostIf() {
  static const CVFS_DEVIF vtbl = [] {
    CVFS_DEVIF v{};
    v.Open = HostOpen;
    v.Close = HostClose;
    return v;
  }();
  return &vtbl;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    cvFsInit();
    cvFsAddDev("HOST", HostIf);
    cvFsAddDev("MFS", mfCiGetInterface);
    cvFsSetDefDev("HOST");
    return true;
  }();
  (void)ready;
  std::string name(reinterpret_cast<const char*>(data), size);
  name = name.c_str();  // up to the first NUL
  CVFS fs = cvFsOpen(name.c_str(), 0, 0);
  if (fs) {
    if (host_path_len > CVFS_MAX_PATH) __builtin_trap();
    cvFsGetFileSizeByHndl(fs);
    cvFsSeek(fs, 0, CVFS_SEEK_END);
    cvFsClose(fs);
  }
  host_path_len = 0;
  cvFsGetFileSize(name.c_str());
  cvFsIsExistDevice(name.c_str());
  return 0;
}
