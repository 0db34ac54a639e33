// csbbuild MANIFEST OUTPUT: writes the cue-sheet file a manifest describes.
#include <cstdio>
#include <string>

#include "audio/synth/csbbuild/csbbuild.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: csbbuild MANIFEST OUTPUT.csb\n");
    // 2 stands for wrong usage, 1 for a failure while reading, building or writing.
    return 2;
  }
  std::string manifest = argv[1];
  FILE* in = std::fopen(manifest.c_str(), "rb");
  if (!in) {
    std::fprintf(stderr, "csbbuild: cannot open '%s'\n", manifest.c_str());
    return 1;
  }
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
  std::fclose(in);

  size_t slash = manifest.find_last_of('/');
  // WAV paths follow the manifest, not the working directory: sheets/a.txt gives sheets, a bare
  // a.txt gives the current directory.
  std::string baseDir = slash == std::string::npos ? "." : manifest.substr(0, slash);
  csbbuild::Sheet sheet;
  std::string error;
  std::vector<u8> bytes;
  // Both steps finish before the output is opened, so a faulty manifest leaves an existing output
  // file untouched.
  if (!csbbuild::parseManifest(text, baseDir, sheet, error) || !csbbuild::build(sheet, bytes, error)) {
    std::fprintf(stderr, "csbbuild: %s: %s\n", manifest.c_str(), error.c_str());
    return 1;
  }
  FILE* out = std::fopen(argv[2], "wb");
  bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Buffered bytes may be written only at the close, so a full disk can first show up here.
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "csbbuild: cannot write '%s'\n", argv[2]);
    // Keeps a half-written file from being taken for a good one.
    std::remove(argv[2]);
    return 1;
  }
  std::printf("%s: %zu cues, %zu synths, %zu bytes\n", argv[2], sheet.cues.size(), sheet.synths.size(), bytes.size());
  return 0;
}
