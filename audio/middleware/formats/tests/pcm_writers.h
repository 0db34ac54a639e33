// Writers of small WAV, AIFF, AU and SPSD files for tests, benchmarks and
// fuzz seeds. Each takes the sample data as the bytes the container holds
// (interleaved frames in the container's own byte order) and writes a
// minimal header around it, with options to break the header in the ways
// the tests need.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/Types.h"

namespace osq_test {

inline void putLe(std::vector<u8>& v, u32 x, s32 n) {
  for (s32 i = 0; i < n; i++) v.push_back((u8)(x >> (8 * i)));
}
inline void putBe(std::vector<u8>& v, u32 x, s32 n) {
  for (s32 i = n - 1; i >= 0; i--) v.push_back((u8)(x >> (8 * i)));
}
inline void putTag(std::vector<u8>& v, const char* tag) { v.insert(v.end(), tag, tag + 4); }

inline std::vector<u8> le16Bytes(const std::vector<s16>& s) {
  std::vector<u8> v;
  for (s16 x : s) putLe(v, (u16)x, 2);
  return v;
}
inline std::vector<u8> be16Bytes(const std::vector<s16>& s) {
  std::vector<u8> v;
  for (s16 x : s) putBe(v, (u16)x, 2);
  return v;
}

struct WavSpec {
  s32 sfreq = 44100;
  s32 nch = 1;
  s32 bits = 16;       // 16, 8, or 4 for the "4-bit" form
  s16 tag = 1;         // format tag
  s32 block_align = 0;  // 0: channels x bits / 8 (4 bits: channels x 2)
  s32 junk = 0;         // bytes of a chunk placed before "fmt "
};

inline std::vector<u8> wavFile(const WavSpec& w, const std::vector<u8>& data) {
  std::vector<u8> v;
  putTag(v, "RIFF");
  putLe(v, (u32)(4 + (w.junk ? 8 + w.junk : 0) + 24 + 8 + data.size()), 4);
  putTag(v, "WAVE");
  if (w.junk) {
    putTag(v, "junk");
    putLe(v, (u32)w.junk, 4);
    v.insert(v.end(), (size_t)w.junk, 0);
  }
  const s32 align = w.block_align ? w.block_align : (w.bits == 4 ? w.nch * 2 : w.nch * w.bits / 8);
  putTag(v, "fmt ");
  putLe(v, 16, 4);
  putLe(v, (u16)w.tag, 2);
  putLe(v, (u32)w.nch, 2);
  putLe(v, (u32)w.sfreq, 4);
  putLe(v, (u32)(w.sfreq * align), 4);
  putLe(v, (u32)align, 2);
  putLe(v, (u32)w.bits, 2);
  putTag(v, "data");
  putLe(v, (u32)data.size(), 4);
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// The rate as the 80-bit extended number of an AIFF "COMM" chunk.
inline void putExtended(std::vector<u8>& v, u32 rate) {
  if (rate == 0) {
    v.insert(v.end(), 10, 0);
    return;
  }
  s32 e = 31;
  while (!(rate >> e & 1)) e--;
  putBe(v, (u32)(16383 + e), 2);
  const u64 mantissa = (u64)rate << (63 - e);
  putBe(v, (u32)(mantissa >> 32), 4);
  putBe(v, (u32)mantissa, 4);
}

struct AiffSpec {
  u32 sfreq = 44100;
  s32 nch = 1;
  s32 bits = 16;
  s32 comm_len = 18;
  bool ssnd_first = false;
};

inline std::vector<u8> aiffFile(const AiffSpec& a, const std::vector<u8>& data) {
  std::vector<u8> comm, ssnd;
  putTag(comm, "COMM");
  putBe(comm, (u32)a.comm_len, 4);
  putBe(comm, (u32)a.nch, 2);
  const s32 frame = a.nch * a.bits / 8;
  putBe(comm, frame > 0 ? (u32)(data.size() / (size_t)frame) : 0u, 4);
  putBe(comm, (u32)a.bits, 2);
  putExtended(comm, a.sfreq);
  if (a.comm_len > 18) comm.insert(comm.end(), (size_t)(a.comm_len - 18), 0);
  putTag(ssnd, "SSND");
  putBe(ssnd, (u32)(8 + data.size()), 4);
  putBe(ssnd, 0, 4);  // offset
  putBe(ssnd, 0, 4);  // block size
  ssnd.insert(ssnd.end(), data.begin(), data.end());
  if (data.size() & 1) ssnd.push_back(0);
  std::vector<u8> v;
  putTag(v, "FORM");
  putBe(v, (u32)(4 + comm.size() + ssnd.size()), 4);
  putTag(v, "AIFF");
  const std::vector<u8>& first = a.ssnd_first ? ssnd : comm;
  const std::vector<u8>& second = a.ssnd_first ? comm : ssnd;
  v.insert(v.end(), first.begin(), first.end());
  v.insert(v.end(), second.begin(), second.end());
  return v;
}

// encoding: 1 mu-law, 2 8-bit, 3 16-bit (anything else for refusal tests).
inline std::vector<u8> auFile(u32 sfreq, u32 nch, u32 encoding, const std::vector<u8>& data) {
  std::vector<u8> v;
  putTag(v, ".snd");
  putBe(v, 24, 4);
  putBe(v, (u32)data.size(), 4);
  putBe(v, encoding, 4);
  putBe(v, sfreq, 4);
  putBe(v, nch, 4);
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

inline std::vector<u8> spsdFile(u16 sfreq, s32 nch, u8 format, const std::vector<u8>& data, u8 hdr_units = 4) {
  // The fields reach to 0x2C even when the header says it is shorter.
  std::vector<u8> v(std::max<size_t>((size_t)hdr_units * 16, 0x2C), 0);
  std::memcpy(v.data(), "SPSD", 4);
  v[7] = hdr_units;
  v[8] = format;
  v[9] = (u8)(nch - 1);
  for (s32 i = 0; i < 4; i++) v[0x0C + i] = (u8)(data.size() >> (8 * i));
  v[0x2A] = (u8)sfreq;
  v[0x2B] = (u8)(sfreq >> 8);
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// A sine sweep from f0 to f1 Hz over n frames, the same in every channel
// but for a phase shift per channel; amplitude in 16-bit units.
inline std::vector<s16> sweep(s32 sfreq, s32 nch, s32 n, double f0, double f1, double amp) {
  std::vector<s16> v((size_t)n * nch);
  double phase = 0;
  for (s32 i = 0; i < n; i++) {
    const double f = f0 + (f1 - f0) * i / (n > 1 ? n - 1 : 1);
    phase += 2 * M_PI * f / sfreq;
    for (s32 c = 0; c < nch; c++) v[(size_t)i * nch + c] = (s16)std::lround(amp * std::sin(phase + c * 0.5));
  }
  return v;
}

}  // namespace osq_test
