// The playback path's test rig: the platform library on its manual clock,
// the joints and the renderer library started, with helpers to fill rings
// and read the WAV sink's file back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "audio/middleware/lbrna.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/tests/err_capture.h"
#include "audio/platform/tests/vexa_rig.h"
#include "audio/platform/vexa_wav.h"

namespace playtest {

// A ring joint over its own memory.
struct Ring {
  explicit Ring(s32 size, s32 extra = 0) : mem((size_t)(size + extra)) {
    sj = SJRBF_Create(mem.data(), size, extra);
  }
  ~Ring() { SJRBF_Destroy(sj); }
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // Writes what fits of the samples from `from`; returns the samples written.
  size_t feed(const std::vector<s16>& s, size_t from = 0) {
    size_t at = from;
    while (at < s.size()) {
      SJ_CK ck;
      SJ_GetChunk(sj, SJ_LIN_FREE, (s32)((s.size() - at) * 2), &ck);
      const s32 n = ck.len / 2;
      if (n <= 0) {
        SJ_UngetChunk(sj, SJ_LIN_FREE, &ck);
        break;
      }
      ck.len = n * 2;
      std::memcpy(ck.data, s.data() + at, (size_t)ck.len);
      SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
      at += (size_t)n;
    }
    return at - from;
  }
  // Bytes as they stand: all bytes for the header and decoder tests.
  size_t feedBytes(const u8* p, size_t len) {
    size_t at = 0;
    while (at < len) {
      SJ_CK ck;
      SJ_GetChunk(sj, SJ_LIN_FREE, (s32)(len - at), &ck);
      if (ck.len <= 0) {
        SJ_UngetChunk(sj, SJ_LIN_FREE, &ck);
        break;
      }
      std::memcpy(ck.data, p + at, (size_t)ck.len);
      SJ_PutChunk(sj, SJ_LIN_DATA, &ck);
      at += (size_t)ck.len;
    }
    return at;
  }
  // Takes every data byte out of the ring.
  std::vector<u8> drain() {
    std::vector<u8> out;
    for (;;) {
      SJ_CK ck;
      SJ_GetChunk(sj, SJ_LIN_DATA, 0x7fffffff, &ck);
      if (ck.len <= 0) {
        SJ_UngetChunk(sj, SJ_LIN_DATA, &ck);
        return out;
      }
      out.insert(out.end(), ck.data, ck.data + ck.len);
      SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
    }
  }
  s32 data() const { return SJ_GetNumData(sj, SJ_LIN_DATA); }

  std::vector<u8> mem;
  SJ sj = nullptr;
};

// The joints and the renderer library for one test, on a platform rig.
class Playback {
 public:
  explicit Playback(vexa::OutputSettings settings = vexatest::Manual())
      : m_rig(std::make_unique<vexatest::Rig>(std::move(settings))) {
    SJRBF_Init();
    EXPECT_EQ(LBRNA_Initialize(), 0);
  }
  ~Playback() {
    LBRNA_Finalize();
    SJRBF_Finish();
  }
  // Stops the platform library (a WAV file is completed).
  void stopPlatform() { m_rig.reset(); }

 private:
  std::unique_ptr<vexatest::Rig> m_rig;
};

inline std::vector<u8> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), {});
}

// One channel of the WAV sink's file.
inline std::vector<s16> WavChannel(const std::vector<u8>& file, int channel) {
  std::vector<s16> out;
  for (size_t at = vexa::kWavHeaderSize + (size_t)channel * 2; at + 1 < file.size(); at += vexa::kWavBlockAlign)
    out.push_back((s16)(file[at] | file[at + 1] << 8));
  return out;
}

}  // namespace playtest
