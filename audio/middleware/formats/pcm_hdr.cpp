/*
 * Reads the headers of WAV, SPSD, AIFF and AU data into one OSQ_PCMINFO and holds the mu-law
 * decoding table. The decoders return 0 when the fields are filled, -2 when the header is refused,
 * and -1 for null arguments or when the bytes at hand do not hold what is needed. Apart from AIFF,
 * they do not test the container's tag, so the matching OSQB_Check function belongs before them.
 * Multi-byte fields are put together byte by byte, which makes alignment and host byte order
 * irrelevant.
 */
#include "audio/middleware/formats/pcm_hdr.h"

#include <climits>
#include <cstring>

namespace {

// Limit for the data offset in AIFF and AU headers; WAV and SPSD do not use it.
constexpr s32 kMaxHdrLen = 32767;

bool is4(const u8* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }
u16 le16(const u8* p) { return (u16)(p[0] | p[1] << 8); }
// Each byte is widened before shifting, so a top byte of 0x80 or more does not reach a sign bit.
u32 le32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
u16 be16(const u8* p) { return (u16)(p[0] << 8 | p[1]); }
u32 be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

// Sample counts of streamed data cannot be checked against the bytes at
// hand; they are only kept inside the range of the total count.
s32 countOf(u64 v) { return v > (u64)INT32_MAX ? INT32_MAX : (s32)v; }

// The first offset at which `tag` stands, -1 when none.
s32 find4(const u8* buf, s32 len, const char* tag) {
  // Tests every byte offset; a length under 4, negative ones included, finds nothing.
  for (s32 i = 0; i + 4 <= len; i++)
    if (is4(buf + i, tag)) return i;
  return -1;
}

bool channelsOk(s32 nch) { return nch == 1 || nch == 2; }

// Call after nch and bits are set: 16-bit stereo gives a block of 4 bytes holding one sample per
// channel.
void setBlocks(OSQ_PCMINFO* info) {
  info->enctype = OSQ_PCM_ENCTYPE;
  info->blklen = info->nch * info->bits / 8;
  info->blksmpl = 1;
}

}  // namespace

// Indexed by the coded byte: the lower half is negative, the upper half its mirror, so 0x00 gives
// -32124 and 0x80 gives 32124. Both 0x7F and 0xFF decode to 0.
const s16 OSQ_UlawTable[256] = {
    -32124, -31100, -30076, -29052, -28028, -27004, -25980, -24956,
    -23932, -22908, -21884, -20860, -19836, -18812, -17788, -16764,
    -15996, -15484, -14972, -14460, -13948, -13436, -12924, -12412,
    -11900, -11388, -10876, -10364, -9852, -9340, -8828, -8316,
    -7932, -7676, -7420, -7164, -6908, -6652, -6396, -6140,
    -5884, -5628, -5372, -5116, -4860, -4604, -4348, -4092,
    -3900, -3772, -3644, -3516, -3388, -3260, -3132, -3004,
    -2876, -2748, -2620, -2492, -2364, -2236, -2108, -1980,
    -1884, -1820, -1756, -1692, -1628, -1564, -1500, -1436,
    -1372, -1308, -1244, -1180, -1116, -1052, -988, -924,
    -876, -844, -812, -780, -748, -716, -684, -652,
    -620, -588, -556, -524, -492, -460, -428, -396,
    -372, -356, -340, -324, -308, -292, -276, -260,
    -244, -228, -212, -196, -180, -164, -148, -132,
    -120, -112, -104, -96, -88, -80, -72, -64,
    -56, -48, -40, -32, -24, -16, -8, 0,
    32124, 31100, 30076, 29052, 28028, 27004, 25980, 24956,
    23932, 22908, 21884, 20860, 19836, 18812, 17788, 16764,
    15996, 15484, 14972, 14460, 13948, 13436, 12924, 12412,
    11900, 11388, 10876, 10364, 9852, 9340, 8828, 8316,
    7932, 7676, 7420, 7164, 6908, 6652, 6396, 6140,
    5884, 5628, 5372, 5116, 4860, 4604, 4348, 4092,
    3900, 3772, 3644, 3516, 3388, 3260, 3132, 3004,
    2876, 2748, 2620, 2492, 2364, 2236, 2108, 1980,
    1884, 1820, 1756, 1692, 1628, 1564, 1500, 1436,
    1372, 1308, 1244, 1180, 1116, 1052, 988, 924,
    876, 844, 812, 780, 748, 716, 684, 652,
    620, 588, 556, 524, 492, 460, 428, 396,
    372, 356, 340, 324, 308, 292, 276, 260,
    244, 228, 212, 196, 180, 164, 148, 132,
    120, 112, 104, 96, 88, 80, 72, 64,
    56, 48, 40, 32, 24, 16, 8, 0,
};

s32 OSQB_CheckSpsd(const u8* buf) { return buf && is4(buf, "SPSD"); }
// Reads 12 bytes without a length, so the caller must have that many; AIFF needs the same, SPSD
// and AU only 4.
s32 OSQB_CheckWav(const u8* buf) { return buf && is4(buf, "RIFF") && is4(buf + 8, "WAVE"); }
s32 OSQB_CheckAiff(const u8* buf) { return buf && is4(buf, "FORM") && is4(buf + 8, "AIFF"); }
s32 OSQB_CheckAu(const u8* buf) { return buf && (is4(buf, ".snd") || std::memcmp(buf, ".sd\0", 4) == 0); }

s32 OSQ_DecodeInfoWav(const u8* buf, s32 len, OSQ_PCMINFO* info) {
  if (buf == nullptr || info == nullptr) return -1;
  s32 fmt = find4(buf, len, "fmt ");
  if (fmt < 0) return -1;
  // A tag off a 4-byte boundary is refused rather than searched for further on.
  if (fmt % 4 != 0) return -2;
  const s32 body = fmt + 8;
  if (body + 16 > len) return -1;
  // The format tag is compared as signed: 0, 1 and tags from 0x8000 up, such as 0xFFFE, pass,
  // while 2 to 0x7FFF are refused.
  if ((s16)le16(body + buf) > 1) return -2;
  s32 data = find4(buf, len, "data");
  // Only the chunk's 8-byte header must be at hand; the samples may arrive later.
  if (data < 0 || data + 8 > len) return -1;
  const u32 size = le32(buf + data + 4);
  const s32 sfreq = (s32)le32(buf + body + 4);
  const s32 nch = buf[body + 2];
  const s32 bits = buf[body + 14];
  // Just the low byte, taken as signed, so 128 and above turn negative and are refused below.
  const s32 blklen = (s8)buf[body + 12];
  // Only 4, 8 and 16 bits have a conversion; any other size would be read
  // with a sample size that does not match its frames.
  if (bits != 4 && bits != 8 && bits != 16) return -2;
  if (blklen <= 0 || !channelsOk(nch) || sfreq == 0) return -2;
  info->hdrlen = data + 8;
  info->enctype = OSQ_PCM_ENCTYPE;
  info->nch = nch;
  info->sfreq = sfreq;
  // This form is stored in 16-bit units, so it is reported as 16 bits and counted by 2 bytes per
  // channel: 400 bytes of stereo are 100 samples.
  if (bits == 4) {
    info->bits = 16;
    info->blklen = nch * 2;
    info->blksmpl = 4;
    info->total = countOf(size / 2 / (u32)nch);
    info->subfmt = OSQ_WAV_SUBFMT_4;
  } else {
    info->bits = bits;
    info->blklen = blklen;
    info->blksmpl = 1;
    info->total = countOf(size / (u32)blklen);
    info->subfmt = bits == 16 ? OSQ_WAV_SUBFMT_16 : OSQ_WAV_SUBFMT_8;
  }
  return 0;
}

s32 OSQ_DecodeInfoSpsd(const u8* buf, s32 len, OSQ_PCMINFO* info) {
  constexpr s32 kFieldsEnd = 0x2C;
  if (buf == nullptr || info == nullptr || len < kFieldsEnd) return -1;
  // The length byte counts units of 16; the fields end at 44, so 3 (48 bytes) is the least
  // accepted.
  const s32 hdrlen = buf[7] * 16;
  // Up to four channels; a player with fewer planes refuses to decode them.
  const s32 nch = (buf[9] & 3) + 1;
  if (hdrlen < kFieldsEnd) return -2;
  switch (buf[8]) {
    case 0: info->subfmt = 0; break;
    case 1: info->subfmt = 1; break;
    case 2:
    case 3: info->subfmt = 2; break;
    default: break;
  }
  info->hdrlen = hdrlen;
  info->enctype = OSQ_PCM_ENCTYPE;
  info->nch = nch;
  info->bits = 16;
  info->blklen = 2;
  info->blksmpl = 1;
  // The data size counts the bytes of every channel.
  info->total = (s32)le32(buf + 0x0C) / 2 / nch;
  info->sfreq = le16(buf + 0x2A);
  return 0;
}

s32 AIFF_GetInfo(const u8* buf, s32 len, OSQ_PCMINFO* info) {
  if (buf == nullptr || info == nullptr || len < 12) return -1;
  if (!is4(buf, "FORM") || !is4(buf + 8, "AIFF")) return -2;
  // 64-bit positions keep a chunk length near 2^32 from wrapping the walk back to an earlier
  // offset.
  const s64 end = (s64)be32(buf + 4) + 8;
  bool comm = false, ssnd = false;
  s32 nch = 0, bits = 0, sfreq = 0;
  u32 frames = 0;
  s64 data = 0;
  s64 pos = 12;
  // COMM and SSND may come in either order; the walk stops once both are seen, and other chunks
  // are skipped by their length.
  while (pos < end && !(comm && ssnd)) {
    // Sound data past the longest header can never be reached.
    if (pos + 8 > len) return pos > kMaxHdrLen ? -2 : -1;
    const u8* ck = buf + pos;
    const s64 body = pos + 8;
    const u32 cklen = be32(ck + 4);
    if (is4(ck, "COMM")) {
      if (cklen < 18) return -2;
      if (body + 18 > len) return -1;
      const u8* b = buf + body;
      nch = be16(b);
      frames = be32(b + 2);
      bits = be16(b + 6);
      const s32 e = be16(b + 8);
      const u32 m = be16(b + 10);
      // The rate is an 80-bit extended float, of which the top 16 mantissa bits are used. 44100
      // has exponent 16398 and mantissa 44100, so shift 0; 22050 has the same mantissa, exponent
      // 16397 and shift 1. The mask keeps the shift below 32 for any exponent.
      sfreq = (s32)(m >> ((16398 - e) & 31));
      comm = true;
      pos = body + 18;
    } else if (is4(ck, "SSND")) {
      if (body + 8 > len) return -1;
      // The chunk's own offset field is added to its 8 bytes of fields, so the header length
      // points at the first sample.
      data = body + 8 + be32(buf + body);
      ssnd = true;
      // Chunks are padded to even length, and the pad byte is not in the length.
      pos = body + cklen + (cklen & 1);
    } else {
      pos = body + cklen + (cklen & 1);
    }
  }
  if (!comm || !ssnd || data < 1 || data > kMaxHdrLen) return -2;
  if (!channelsOk(nch) || (bits != 8 && bits != 16)) return -2;
  info->hdrlen = (s32)data;
  info->nch = nch;
  info->bits = bits;
  info->sfreq = sfreq;
  info->total = countOf(frames);
  info->subfmt = bits == 8 ? OSQ_AIFF_SUBFMT_8 : OSQ_AIFF_SUBFMT_16;
  setBlocks(info);
  return 0;
}

s32 OSQ_DecodeInfoAiff(const u8* buf, s32 len, OSQ_PCMINFO* info) {
  if (info == nullptr) return -1;
  // Below 4096 bytes it asks for more without looking at them, and sets hdrlen to 0.
  if (len < 4096) {
    info->hdrlen = 0;
    return -1;
  }
  return AIFF_GetInfo(buf, len, info);
}

s32 AU_GetInfo(const u8* buf, s32 len, OSQ_PCMINFO* info) {
  if (buf == nullptr || info == nullptr) return -1;
  if (len < 24) {
    info->hdrlen = 0;
    return -1;
  }
  const u32 ofs = be32(buf + 4);
  const u32 size = be32(buf + 8);
  const u32 enc = be32(buf + 12);
  const u32 nch = be32(buf + 20);
  // Encodings 1, 2 and 3 are mu-law, 8-bit and 16-bit linear.
  if (ofs < 1 || ofs > (u32)kMaxHdrLen || enc < 1 || enc > 3 || (nch != 1 && nch != 2)) return -2;
  // Tested after the limits, so a bad offset is refused at once and only an acceptable one waits
  // for more bytes.
  if (ofs > (u32)len) return -1;
  info->hdrlen = (s32)ofs;
  info->nch = (s32)nch;
  info->sfreq = (s32)be32(buf + 16);
  info->bits = enc == 3 ? 16 : 8;
  // Size 0xFFFFFFFF, which marks an unknown length, gives the largest count in 8-bit mono through
  // the clamp in countOf.
  info->total = countOf(enc == 3 ? size / 2 / nch : size / nch);
  info->subfmt = enc == 3 ? OSQ_AU_SUBFMT_16 : enc == 2 ? OSQ_AU_SUBFMT_8 : OSQ_AU_SUBFMT_ULAW;
  setBlocks(info);
  return 0;
}

s32 OSQ_DecodeInfoAu(const u8* buf, s32 len, OSQ_PCMINFO* info) { return AU_GetInfo(buf, len, info); }
