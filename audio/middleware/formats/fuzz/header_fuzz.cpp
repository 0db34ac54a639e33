// Every header reader of the stream formats over arbitrary bytes, at the
// input's length and at a shorter one the first byte picks.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/formats/pcm_hdr.h"

namespace {

void readAll(const u8* buf, s32 len) {
  s32 a, b, c, d, e, f, g, h;
  s16 h1[2], h2[2];
  u8 id[OSQ_DATAID_SIZE];
  s32 pan[2];
  OSQ_DecodeInfo(buf, len, &a, &b, &c, &d, &e, &f, &g, &h);
  OSQ_DecodeInfoExADPCM2(buf, len, &a);
  OSQ_DecodeInfoExVer(buf, len, &a, &b);
  OSQ_DecodeInfoExIdly(buf, len, h1, h2);
  OSQ_DecodeInfoExLoop(buf, len, &a, &b, &c, &d, &e, &f, &g);
  OSQ_DecodeInfoExLoopEncTime(buf, len, &a, &b, &c);
  OSQ_DecodeInfoAinf(buf, len, &a, id, &b, pan);
  OSQ_DecodeFooter(buf, len, &a);
  OSQ_ScanInfoCode(buf, len, &a);
  OSQ_IsOsqFmt(buf, len, &a);
  OSQ_HDRINFO rec{};
  OSQ_DecodeHeader(buf, len, &a, &rec);
  OSQT_HDRINFO info{};
  OSQT_GetHdrInfo(buf, len, &info);
  OSQ_PCMINFO pcm{};
  if (len >= 12) {
    OSQB_CheckSpsd(buf);
    OSQB_CheckWav(buf);
    OSQB_CheckAiff(buf);
    OSQB_CheckAu(buf);
  }
  for (auto reader : {OSQ_DecodeInfoWav, OSQ_DecodeInfoSpsd, OSQ_DecodeInfoAiff, OSQ_DecodeInfoAu}) {
    if (reader(buf, len, &pcm) == 0 && (pcm.hdrlen < 0 || pcm.nch < 1 || pcm.nch > 4)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Exactly sized copies, so a read past the length is caught.
  const std::vector<u8> all(data + 1, data + size);
  readAll(all.data(), (s32)all.size());
  const size_t cut = data[0] % (all.size() + 1);
  const std::vector<u8> part(all.begin(), all.begin() + (long)cut);
  readAll(part.data(), (s32)part.size());
  return 0;
}
