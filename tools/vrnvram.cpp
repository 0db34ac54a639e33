// vrnvram: shows what the cabinet's NVRAM image files hold.
//
//   vrnvram [directory]
//     Decodes "mb_eeprom.bin", "basebd_sram.bin" and "basebd_flash.bin" of
//     the directory: for every record the state of both copies, then the
//     settings, the credit configuration and records, the bookkeeping, the
//     statistics, the histograms, the daily records and both rankings, one
//     "key = value" line each (NvramInspect.h). Without a directory: the
//     directory the program uses by default (RunConfig.h): VR_NVRAM_DIR,
//     else off the cabinet the user's state directory; on the cabinet the
//     platform library's own.
//
// The files are opened read-only and never locked: a running game can be
// watched.
//
// Exit status: 0 every image decoded, 1 an image could not be read (its
// error line says why), 2 bad usage (or no default directory to be found).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/arcade/game/tools/NvramInspect.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/panel/RunConfig.h"

int main(int argc, char** argv) {
  if (argc > 2 || (argc == 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
    std::fprintf(stderr, "usage: vrnvram [directory]\n");
    return 2;
  }
  std::string directory;
  if (argc == 2) {
    directory = argv[1];
  } else {
    vrpanel::RunConfig config;
    std::string error;
    if (!vrpanel::runConfigFrom(vrpanel::processEnvironment(), &config, &error)) {
      std::fprintf(stderr, "vrnvram: %s\n", error.c_str());
      return 2;
    }
    if (!config.nvramDir.empty()) {
      directory = config.nvramDir;
    } else {
      amBackendConfigureFromEnvironment();
      directory = amBackendGetNvramDir();
    }
  }
  std::string text = "# NVRAM directory " + directory + "\n";
  const bool all = vrbNvramInspectDirectory(directory, text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return all ? 0 : 1;
}
