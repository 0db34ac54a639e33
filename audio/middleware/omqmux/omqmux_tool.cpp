// omqmux -o OUT.omq [--payload N] [--break FAULT] PHRASE...: writes an OMQ
// file. Each PHRASE names its tracks' OSQ streams, comma-separated, in track
// order ("p0_t0.osq,p0_t1.osq"); every phrase has the same tracks. FAULT is
// one of wrong-size, owq-header, bad-track, short-packet, garbage (the
// broken files the demultiplexer's tests read).
//
// Exit status 0 on success; 1 with a message on standard error when an input
// cannot be read, the phrases are refused or the output cannot be written;
// 2 for a usage error.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "audio/middleware/omqmux/omqmux.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: omqmux -o OUT.omq [--payload N] [--break FAULT] PHRASE...\n");
  return 2;
}

bool ReadFile(const std::string& path, std::vector<u8>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  omqmux::Options options;
  std::vector<omqmux::Phrase> phrases;
  for (int i = 1; i < argc; i++) {
    const std::string arg = argv[i];
    if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "--payload" && i + 1 < argc) {
      options.payload = std::atoi(argv[++i]);
    } else if (arg == "--break" && i + 1 < argc) {
      if (!omqmux::faultByName(argv[++i], options.fault)) return Usage();
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage();
    } else {
      omqmux::Phrase phrase;
      std::stringstream list(arg);
      for (std::string name; std::getline(list, name, ',');) {
        phrase.tracks.emplace_back();
        if (!ReadFile(name, phrase.tracks.back())) {
          std::fprintf(stderr, "[omqmux] err: can't read %s\n", name.c_str());
          return 1;
        }
      }
      phrases.push_back(std::move(phrase));
    }
  }
  if (output.empty() || phrases.empty()) return Usage();
  std::vector<u8> file;
  std::string error;
  if (!omqmux::write(phrases, options, file, error)) {
    std::fprintf(stderr, "[omqmux] err: %s\n", error.c_str());
    return 1;
  }
  std::ofstream out(output, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), (std::streamsize)file.size());
  if (!out.flush()) {
    std::fprintf(stderr, "[omqmux] err: can't write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
