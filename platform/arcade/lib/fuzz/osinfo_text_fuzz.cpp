// Text the system hands the set-up screens: route tables, "/proc" files,
// "/etc/resolv.conf" and command output. The tools must stay inside their
// 512-byte buffers and terminate what they return, whatever the bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/arcade/lib/am_osinfo.h"
#include "platform/arcade/lib/am_osinfo_local.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  char out[AM_OSINFO_TEXT_SIZE];
  for (int n : {1, 2, 8}) {
    if (awk(n, text.c_str(), out) == 0 && std::strlen(out) > AM_OSINFO_TEXT_SIZE - 2) abort();
  }
  if (grep("eth0", text.c_str(), out) == 0 && std::strlen(out) >= AM_OSINFO_TEXT_SIZE) abort();
  amOsinfoParseRoutes(text.c_str());

  FILE* f = std::tmpfile();
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::rewind(f);
  if (grepFile("nameserver", f, out) == 0 && std::strlen(out) >= AM_OSINFO_TEXT_SIZE) abort();
  std::fclose(f);
  return 0;
}
