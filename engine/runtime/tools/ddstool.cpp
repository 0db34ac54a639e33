// ddstool: writes a DDS image made of a solid colour or a pattern.
//
//   ddstool OUT.dds [--format DXT1|DXT3|DXT5|q|t|row:N] [--size WxH]
//           [--levels N] [--cube] [--bits N] [--solid RRGGBBAA] [--seed N]
//           [--gradient RRGGBBAA]
//           [--no-mip-flag] [--mip-count N] [--word OFFSET=VALUE]
//           [--truncate BYTES]
//
// --gradient gives the bottom row's colour of a vertical gradient from the
// --solid colour in the top row. row:N is a row of the uncompressed format
// table. --word overwrites one header word after the others are set,
// --truncate cuts the file: both make the damaged files that readers must
// refuse.
#include <cstdio>
#include <string>

#include "engine/runtime/tools/DdsWriter.h"

int main(int argc, char** argv) {
  ov::dds::ToolOptions options;
  std::string error;
  if (!ov::dds::parseToolOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "ddstool: %s\n", error.c_str());
    return 2;
  }
  std::vector<u8> bytes = ov::dds::writeImage(options.header, options.content);
  if (options.truncate != 0 && options.truncate < bytes.size()) {
    bytes.resize(options.truncate);
  }
  FILE* f = std::fopen(options.output.c_str(), "wb");
  if (f == nullptr) {
    std::fprintf(stderr, "ddstool: can not open %s\n", options.output.c_str());
    return 1;
  }
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) {
    std::fprintf(stderr, "ddstool: can not write %s\n", options.output.c_str());
    return 1;
  }
  std::printf("%s: %zu bytes\n", options.output.c_str(), bytes.size());
  return 0;
}
