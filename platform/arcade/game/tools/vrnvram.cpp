// vrnvram: shows what the cabinet's NVRAM image files hold.
//
//   vrnvram [directory]
//     Decodes "mb_eeprom.bin", "basebd_sram.bin" and "basebd_flash.bin" of
//     the directory: for every record the state of both copies, then the
//     settings, the credit configuration and records, the bookkeeping, the
//     statistics, the histograms, the daily records and both rankings, one
//     "key = value" line each (NvramInspect.h). Without a directory: the
//     program's own NVRAM directory (VR_NVRAM_DIR, else "nvram" under
//     VR_ROOT_PREFIX, else "./nvram").
//
// The files are opened read-only and never locked: a running game can be
// watched.
//
// Exit status: 0 every image decoded, 1 an image could not be read (its
// error line says why), 2 bad usage.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/arcade/game/tools/NvramInspect.h"
#include "platform/arcade/lib/am_backend.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
    std::fprintf(stderr, "usage: vrnvram [directory]\n");
    return 2;
  }
  std::string directory;
  if (argc == 2) {
    directory = argv[1];
  } else {
    amBackendConfigureFromEnvironment();
    directory = amBackendGetNvramDir();
  }
  std::string text = "# NVRAM directory " + directory + "\n";
  const bool all = vrbNvramInspectDirectory(directory, text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return all ? 0 : 1;
}
