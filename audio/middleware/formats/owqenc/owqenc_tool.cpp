// owqenc: encodes a mono WAV file (16000, 22050 or 24000 Hz) into an OWQ
// stream.
//
//   owqenc [options] <input.wav> <output.owq>
//     -b KBPS       bit rate of the low-sampling-frequency table (default 64)
//     -k KEY        key the selection codes with the key string KEY (flags 8)
//     -K            key them with the built-in key (flags 16)
//     -v N          default output volume of the header's play parameters
//     -p N          default pan of the header's play parameters
//
// Prints one line: "<output>: <rate> Hz, <samples> samples, <bytes> bytes".
// Exit status: 0 done, 1 failed (message on stderr), 2 bad usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/middleware/formats/osqenc/osqenc.h"
#include "audio/middleware/formats/owqenc/owqenc.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: owqenc [-b kbps] [-k key | -K] [-v volume] [-p pan] <input.wav> <output.owq>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  owqenc::Params p;
  std::vector<std::string> files;
  for (int i = 1; i < argc; i++) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "-b" && more) {
      p.kbps = std::atoi(argv[++i]);
    } else if (a == "-k" && more) {
      p.flags = 8;
      p.key = argv[++i];
    } else if (a == "-K") {
      p.flags = 16;
    } else if (a == "-v" && more) {
      p.has_volume = true;
      p.volume = (s16)std::atoi(argv[++i]);
    } else if (a == "-p" && more) {
      p.has_pan = true;
      p.pan = (s8)std::atoi(argv[++i]);
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      files.push_back(a);
    }
  }
  if (files.size() != 2) return Usage();
  std::ifstream in(files[0], std::ios::binary);
  const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
  osqenc::Wav wav;
  std::string error;
  if (!osqenc::readWav(bytes.data(), bytes.size(), wav, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (wav.nch != 1) {
    std::fprintf(stderr, "[owqenc] err: only mono input\n");
    return 1;
  }
  p.sfreq = wav.sfreq;
  std::vector<u8> out;
  if (!owqenc::encode(p, wav.samples.data(), (s32)wav.samples.size(), out, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::ofstream os(files[1], std::ios::binary);
  os.write(reinterpret_cast<const char*>(out.data()), (std::streamsize)out.size());
  if (!os.flush()) {
    std::fprintf(stderr, "[owqenc] err: can't write %s\n", files[1].c_str());
    return 1;
  }
  std::printf("%s: %d Hz, %zu samples, %zu bytes\n", files[1].c_str(), wav.sfreq, wav.samples.size(), out.size());
  return 0;
}
