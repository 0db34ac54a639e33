// osqenc: encodes a WAV file (16-bit, 8-bit or the "4-bit" form; 1 or 2
// channels) into an OSQ stream.
//
//   osqenc [options] <input.wav> <output.osq>
//     -l 3|4        header layout (default 4)
//     -c HZ         cut-off of the decoder's predictor (default 500)
//     -L START:END  loop the samples [START, END); both multiples of 32
//     -k KEY        scramble with the key of the key string KEY
//     -t            scramble with the key of the total sample count
//     -i TEXT       data identifier of the "AINF" chunk (at most 16 bytes)
//     -v N          default output volume of the "AINF" chunk
//     -p L[,R]      default pans of the "AINF" chunk
//     -n            no "AINF" chunk
//
// Prints one line: "<output>: <rate> Hz, <channels> ch, <samples> samples,
// <bytes> bytes". Exit status: 0 done, 1 failed (message on stderr), 2 bad
// usage.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/middleware/formats/osqenc/osqenc.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: osqenc [-l 3|4] [-c hz] [-L start:end] [-k key | -t] [-i text] [-v volume] [-p left[,right]]"
               " [-n] <input.wav> <output.osq>\n");
  return 2;
}

bool number(const char* text, long lo, long hi, long* out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// "a:b" or "a,b" with the separator given; the second part optional when
// `second` may stay as it is.
bool pair(const char* text, char sep, long lo, long hi, long* a, long* b, bool need_b) {
  std::string s(text);
  size_t at = s.find(sep);
  if (at == std::string::npos) return !need_b && number(text, lo, hi, a);
  return number(s.substr(0, at).c_str(), lo, hi, a) && number(s.substr(at + 1).c_str(), lo, hi, b);
}

bool readFile(const char* path, std::vector<u8>& data) {
  FILE* fp = std::fopen(path, "rb");
  if (fp == nullptr) return false;
  u8 chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, fp)) > 0) data.insert(data.end(), chunk, chunk + n);
  bool ok = !std::ferror(fp);
  std::fclose(fp);
  return ok;
}

bool writeFile(const char* path, const std::vector<u8>& data) {
  FILE* fp = std::fopen(path, "wb");
  if (fp == nullptr) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), fp) == data.size();
  return std::fclose(fp) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  osqenc::Params p;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    const std::string opt = argv[i];
    const char* arg = i + 1 < argc ? argv[i + 1] : nullptr;
    long a = 0, b = 0;
    if (opt == "-t") {
      p.flags = 16;
    } else if (opt == "-n") {
      p.ainf = false;
    } else if (arg == nullptr) {
      return usage();
    } else if (opt == "-l" && number(arg, 3, 4, &a)) {
      p.layout = (s32)a;
    } else if (opt == "-c" && number(arg, 0, 65535, &a)) {
      p.cutoff = (u16)a;
    } else if (opt == "-L" && pair(arg, ':', 0, 0x7FFFFFFF, &a, &b, true)) {
      p.loop = true;
      p.loop_start = (s32)a;
      p.loop_end = (s32)b;
    } else if (opt == "-k") {
      p.flags = 8;
      p.key = arg;
    } else if (opt == "-i" && std::strlen(arg) <= sizeof p.data_id) {
      std::memcpy(p.data_id, arg, std::strlen(arg));
    } else if (opt == "-v" && number(arg, -32768, 32767, &a)) {
      p.volume = (s16)a;
    } else if (opt == "-p" && pair(arg, ',', -32768, 32767, &a, &b, false)) {
      p.pan[0] = (s16)a;
      p.pan[1] = (s16)(std::strchr(arg, ',') ? b : a);
    } else {
      return usage();
    }
    if (opt != "-t" && opt != "-n") ++i;
  }
  if (argc - i != 2) return usage();
  const char* in = argv[i];
  const char* out = argv[i + 1];

  std::vector<u8> data;
  if (!readFile(in, data)) {
    std::fprintf(stderr, "[osqenc] err: cannot read %s\n", in);
    return 1;
  }
  osqenc::Wav wav;
  std::string error;
  if (!osqenc::readWav(data.data(), data.size(), wav, error)) {
    std::fprintf(stderr, "%s: %s\n", error.c_str(), in);
    return 1;
  }
  p.sfreq = wav.sfreq;
  p.nch = wav.nch;
  const s32 frames = (s32)(wav.samples.size() / (size_t)wav.nch);
  std::vector<u8> osq;
  if (!osqenc::encode(p, wav.samples.data(), frames, osq, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (!writeFile(out, osq)) {
    std::fprintf(stderr, "[osqenc] err: cannot write %s\n", out);
    return 1;
  }
  std::printf("%s: %d Hz, %d ch, %d samples, %zu bytes\n", out, wav.sfreq, wav.nch, frames, osq.size());
  return 0;
}
