// xaftool: packs a directory into an "xaf" archive, or lists an archive.
//
//   xaftool pack [-b] [-z] [-v bytes] <directory> <archive.xaf>
//     -b  big-endian archive (default little-endian)
//     -z  store files LZW-compressed where that makes them smaller
//     -v  data bytes per volume file: files that would pass it go to the
//         sub-volume files (<archive>b.xaf, <archive>c.xaf, ...)
//   xaftool list <archive.xaf>
//     one line per file: size, stored size, method (stored or lzw) and path,
//     separated by tabs, in the archive's order; a file it cannot show is
//     reported on stderr and makes the status 1.
//
// Exit status: 0 done, 1 failed (message on stderr), 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqm.h"
#include "base/files/File.h"
#include "base/files/VolumeXAF.h"
#include "base/files/tools/XafWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: xaftool pack [-b] [-z] [-v bytes] <directory> <archive.xaf>\n"
               "       xaftool list <archive.xaf>\n");
  return 2;
}

int pack(int argc, char** argv) {
  brevo::xaf::PackOptions options;
  int i = 2;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-b") == 0) {
      options.bigEndian = true;
    } else if (std::strcmp(argv[i], "-z") == 0) {
      options.lzw = true;
    } else if (std::strcmp(argv[i], "-v") == 0 && i + 1 < argc) {
      char* end = nullptr;
      options.volumeLimit = std::strtoull(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || options.volumeLimit == 0) return usage();
    } else {
      return usage();
    }
  }
  if (argc - i != 2) return usage();
  char error[1024];
  if (!brevo::xaf::packDirectory(argv[i], argv[i + 1], options, error, sizeof(error))) {
    std::fprintf(stderr, "%s\n", error);
    return 1;
  }
  return 0;
}

int listVolume(const char* path) {
  brevo::VolumeXAF* volume = brevo::VolumeXAF::create();
  if (volume == nullptr || !volume->open(path, 2048) || !volume->createFileList()) {
    std::fprintf(stderr, "[xaftool] err: cannot open %s as an archive\n", path);
    brevo::VolumeXAF::destroy(volume);
    return 1;
  }
  // A listed file that cannot be shown (a path cut to fit the list, a name
  // that no lookup finds) is reported, never passed over. The list ends in
  // empty entries for the records that stand in for their parent file, which
  // are shown under the parent's path.
  int status = 0;
  char** entries = volume->getFileList();
  for (u32 i = 0; i < volume->getFileCount(); ++i) {
    brevo::File::ATTR_INFO a{};
    if (entries[i][0] == '\0') continue;
    if (!volume->getFileAttribute(entries[i], &a)) {
      std::fprintf(stderr, "[xaftool] err: %s cannot be found by its path\n", entries[i]);
      status = 1;
    } else {
      std::printf("%d\t%d\t%s\t%s\n", a.nSize, a.nStoredSize, a.nCompressionMethod == 1 ? "lzw" : "stored",
                  entries[i]);
    }
  }
  brevo::VolumeXAF::destroy(volume);
  return status;
}

// Lists through the audio middleware's file access, as the game reads.
int list(const char* path) {
  const bool fileAccess = OSQLINUX_SetupFileAccess(nullptr, OSQM_FRAMEWORK_NOTHRD) == 1;
  const int status = listVolume(path);
  if (fileAccess) OSQLINUX_ShutdownFileAccess();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "pack") == 0) return pack(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "list") == 0) return list(argv[2]);
  return usage();
}
