// opkpack: packs files into an OPK archive.
//
//   opkpack [-l] <output.opk> <input>...
//     -l   long mode: exact byte sizes, entries of any size below 4 GiB
//
// Prints one line: "<output>: <files> files, <bytes> bytes". Exit status: 0
// done, 1 failed (message on stderr), 2 bad usage.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/middleware/opkpack/opkpack.h"

int main(int argc, char** argv) {
  opk::Mode mode = opk::MODE_NORMAL;
  int i = 1;
  if (i < argc && std::strcmp(argv[i], "-l") == 0) {
    mode = opk::MODE_LONG;
    i++;
  }
  if (argc - i < 1 || argv[i][0] == '-') {
    std::fprintf(stderr, "usage: opkpack [-l] <output.opk> <input>...\n");
    return 2;
  }
  std::string output = argv[i++];
  std::vector<std::string> inputs(argv + i, argv + argc);
  std::string error;
  if (!opk::pack(inputs, mode, output, error)) {
    std::fprintf(stderr, "[opkpack] err: %s\n", error.c_str());
    return 1;
  }
  std::error_code ec;
  std::printf("%s: %zu files, %llu bytes\n", output.c_str(), inputs.size(),
              (unsigned long long)std::filesystem::file_size(output, ec));
  return 0;
}
