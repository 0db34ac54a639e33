/*
 * Turns interleaved 16-bit PCM into a complete OSQ ADPCM stream in memory: header, channel blocks,
 * end block. encode checks the parameters, fixes the header length first because the marker and
 * the loop offsets depend on it, then fills a zeroed buffer and codes the sound row by row. For
 * each channel block encodeBlock estimates a scale, lets trial code the block at several scales
 * around it and keeps the one with the least squared error. Decoder state and key carry over from
 * block to block, so blocks must be coded in file order.
 */
#include "audio/middleware/formats/osqenc/osqenc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/middleware/formats/osq_adpcm.h"
#include "audio/middleware/formats/skg.h"

namespace osqenc {
namespace {

constexpr s32 kSectorSize = 2048;
// The end block: 0x80 0x01, a length of 12, twelve zero bytes.
constexpr s32 kEndPayload = 12;

// Scales tried around the residual's estimate, in eighths.
constexpr s32 kScaleSteps[] = {4, 5, 6, 7, 8, 9, 10, 12, 14, 16};

// The products are added unsigned so that a sum beyond 32 bits wraps instead of overflowing. The
// cast back to signed comes before the shift, so negative sums round down.
s32 predict(s32 k1, s32 k2, s32 h1, s32 h2) { return (s32)((u32)(k1 * h1) + (u32)(k2 * h2)) >> 12; }
s32 clamp16(s32 v) { return std::clamp(v, -32768, 32767); }

// The code nearest to d / scale, within the nibble's range.
s32 quantize(s32 d, s32 scale) {
  // Division truncates toward zero, so the negative side is rounded on its magnitude: d = -7 at
  // scale 4 gives -(9 / 4) = -2.
  s32 c = d >= 0 ? (d + scale / 2) / scale : -((-d + scale / 2) / scale);
  return std::clamp(c, -8, 7);
}

// The last two decoded samples of one channel, h1 the newer.
struct Channel {
  s32 h1;
  s32 h2;
};

// Codes one block at a scale, from the decoder's state; the squared error.
s64 trial(const s32* x, s32 scale, s32 k1, s32 k2, Channel ch, s8* codes) {
  // ch is a copy, so each scale starts from the same state. Prediction runs on the decoded values,
  // not the source, so an error in one sample also counts through its effect on the later ones.
  s64 err = 0;
  for (s32 i = 0; i < OSQ_BLOCK_SMPL; i++) {
    const s32 p = predict(k1, k2, ch.h1, ch.h2) + osqdcd_dc_offset;
    const s32 c = quantize(x[i] - p, scale);
    const s32 v = clamp16(p + c * scale);
    err += (s64)(x[i] - v) * (x[i] - v);
    codes[i] = (s8)c;
    ch.h2 = ch.h1;
    ch.h1 = v;
  }
  return err;
}

// Codes one channel block into `out` (18 bytes) and advances the decoder's
// state as the decoder will.
void encodeBlock(const s32* x, s32 k1, s32 k2, Channel& ch, u16& key, u16 km, u16 ka, u8* out) {
  // The residual against a prediction from the source itself sets the
  // scale the block starts from.
  s32 peak = 0;
  s32 p1 = ch.h1, p2 = ch.h2;
  for (s32 i = 0; i < OSQ_BLOCK_SMPL; i++) {
    peak = std::max(peak, std::abs(x[i] - predict(k1, k2, p1, p2) - osqdcd_dc_offset));
    p2 = p1;
    p1 = x[i];
  }
  // The peak divided by 7, the largest positive code, rounded up: a peak of 700 gives 100, and
  // scales from 50 to 200 are tried.
  const s32 base = std::max(1, (peak + 6) / 7);
  s64 best_err = -1;
  s32 best_scale = 1;
  s8 best_codes[OSQ_BLOCK_SMPL] = {};
  for (s32 step : kScaleSteps) {
    // The stored field holds scale - 1 in 13 bits, hence the limit of 8192. The lower limit
    // matters for quiet blocks, where 1 * 4 / 8 would give a scale of 0 and a division by zero.
    const s32 scale = std::clamp(base * step / 8, 1, 8192);
    s8 codes[OSQ_BLOCK_SMPL];
    const s64 err = trial(x, scale, k1, k2, ch, codes);
    // On equal errors the earlier, smaller scale stays.
    if (best_err < 0 || err < best_err) {
      best_err = err;
      best_scale = scale;
      std::memcpy(best_codes, codes, sizeof codes);
    }
  }
  // Only the scale is scrambled. The key moves on once per channel block, so in stereo both
  // channels draw from one sequence.
  const u16 word = (u16)(((best_scale - 1) ^ key) & 0x1FFF);
  key = SKG_GetNextKey(key, km, ka);
  out[0] = (u8)(word >> 8);
  out[1] = (u8)word;
  for (s32 i = 0; i < OSQ_BLOCK_CODES; i++)
    out[2 + i] = (u8)((best_codes[2 * i] & 15) << 4 | (best_codes[2 * i + 1] & 15));
  // The state the decoder ends the block with.
  for (s32 i = 0; i < OSQ_BLOCK_SMPL; i++) {
    // Must stay the same arithmetic as in trial, or the next block is coded from a state the
    // decoder does not have.
    const s32 v = clamp16(predict(k1, k2, ch.h1, ch.h2) + best_codes[i] * best_scale + osqdcd_dc_offset);
    ch.h2 = ch.h1;
    ch.h1 = v;
  }
}

bool fail(std::string& error, const char* text) {
  error = std::string("[osqenc] err: ") + text;
  return false;
}

// Copies a header record to a byte offset; the vector must already be large enough.
template <typename T>
void put(std::vector<u8>& out, s32 ofs, const T& rec) {
  std::memcpy(out.data() + ofs, &rec, sizeof rec);
}

}  // namespace

bool encode(const Params& p, const s16* samples, s32 nframes, std::vector<u8>& out, std::string& error) {
  return encode(p, samples, nframes, out, error, nullptr);
}

// On failure only error is written; out and layout change only on success.
bool encode(const Params& p, const s16* samples, s32 nframes, std::vector<u8>& out, std::string& error,
            Layout* layout) {
  if (p.layout != 3 && p.layout != 4) return fail(error, "the layout must be 3 or 4");
  if (p.nch != 1 && p.nch != 2) return fail(error, "only 1 or 2 channels can be encoded");
  if (p.sfreq <= 0) return fail(error, "the sample rate must be positive");
  if (nframes < 0 || (nframes > 0 && samples == nullptr)) return fail(error, "no samples");
  if (p.flags >= 8 && p.layout != 4) return fail(error, "scrambled streams need layout 4");
  const s32 rows = (nframes + OSQ_BLOCK_SMPL - 1) / OSQ_BLOCK_SMPL;
  if (p.loop) {
    if (p.loop_start % OSQ_BLOCK_SMPL != 0 || p.loop_end % OSQ_BLOCK_SMPL != 0)
      return fail(error, "the loop must start and end on a block boundary (a multiple of 32 samples)");
    // The end may lie in the padding of the last row: 100 frames make 4 rows, so 128 is accepted.
    if (p.loop_start < 0 || p.loop_start >= p.loop_end || p.loop_end > rows * OSQ_BLOCK_SMPL)
      return fail(error, "the loop must lie inside the sound and end after it starts");
  }

  // The header: fixed fields, then the marker, padded so that the loop
  // start falls on a sector boundary.
  const OSQHDR_LAYOUT l = p.layout == 4 ? OSQHDR_LAYOUT4 : OSQHDR_LAYOUT3;
  const s32 nloop = p.loop ? 1 : 0;
  const s32 ainf_ofs = osqhdr_AinfOfs(l, nloop);
  const s32 fields_end = ainf_ofs + (p.ainf ? (s32)sizeof(OSQHDR_AINF) : 0);
  // The marker's six bytes end where the audio data starts.
  s32 hdrlen = fields_end + (s32)sizeof OSQ_MARKER;
  const s32 row_bytes = OSQ_BLOCK_LEN * p.nch;
  if (p.loop) {
    const s32 before = p.loop_start / OSQ_BLOCK_SMPL * row_bytes;
    // With 70 header bytes and a mono loop start at sample 3200, 100 blocks of 18 bytes precede
    // the loop: 1870 bytes, so 178 are added to reach 2048. The outer remainder adds nothing when
    // the sum is already aligned.
    hdrlen += (kSectorSize - (hdrlen + before) % kSectorSize) % kSectorSize;
  }
  const s32 nofs = hdrlen - 4;

  u16 key = 0, km = 0, ka = 0;
  if (p.flags >= 16) {
    char str[9];
    // The key text is the frame count as eight hex digits, 48000 giving 0000BB80; the header
    // carries the same count as its total.
    std::snprintf(str, sizeof str, "%08X", (u32)nframes);
    SKG_GenerateKey(str, &key, &km, &ka);
  } else if (p.flags >= 8) {
    SKG_GenerateKey(p.key.c_str(), &key, &km, &ka);
  }

  std::vector<u8> file((size_t)hdrlen + (size_t)rows * row_bytes + sizeof(OSQHDR_END) + kEndPayload, 0);
  OSQHDR_COMMON c{};
  c.magic[0] = OSQ_MAGIC0;
  c.magic[1] = OSQ_MAGIC1_HEADER;
  c.marker_ofs.set((u16)nofs);
  c.enctype = 3;
  c.blklen = OSQ_BLOCK_LEN;
  c.bits = OSQ_BLOCK_BITS;
  c.nch = (u8)p.nch;
  c.sfreq.set((u32)p.sfreq);
  c.total.set((u32)nframes);
  c.cutoff.set(p.cutoff);
  c.version = (u8)p.layout;
  c.flags = p.flags;
  put(file, 0, c);
  if (l.history >= 0) {
    OSQHDR_HISTORY h{};
    for (s32 ch = 0; ch < 2; ch++) {
      h.ch[ch].hist1.set((u16)p.hist1[ch]);
      h.ch[ch].hist2.set((u16)p.hist2[ch]);
    }
    put(file, l.history, h);
  }
  OSQHDR_LOOPAREA area{};
  // The count is written even without a loop, as 0.
  area.count.set((u16)nloop);
  put(file, l.loop_area, area);
  const s32 loop_start_ofs = hdrlen + p.loop_start / OSQ_BLOCK_SMPL * row_bytes;
  const s32 loop_end_ofs = hdrlen + p.loop_end / OSQ_BLOCK_SMPL * row_bytes;
  if (p.loop) {
    OSQHDR_LOOPBLOCK b{};
    b.start.set((u32)p.loop_start);
    b.start_ofs.set((u32)loop_start_ofs);
    b.end.set((u32)p.loop_end);
    b.end_ofs.set((u32)loop_end_ofs);
    put(file, osqhdr_LoopBlockOfs(l), b);
  }
  if (p.ainf) {
    OSQHDR_AINF a{};
    std::memcpy(a.id, OSQ_AINF_ID, sizeof a.id);
    a.len.set(sizeof(OSQHDR_AINF));
    std::memcpy(a.data_id, p.data_id, sizeof a.data_id);
    a.volume.set((u16)p.volume);
    a.pan[0].set((u16)p.pan[0]);
    a.pan[1].set((u16)p.pan[1]);
    put(file, ainf_ofs, a);
  }
  std::memcpy(file.data() + nofs - 2, OSQ_MARKER, sizeof OSQ_MARKER);

  s16 k1, k2;
  OSQ_GetCoefficient(p.cutoff, p.sfreq, &k1, &k2);
  Channel chs[2];
  for (s32 ch = 0; ch < 2; ch++) {
    // Layout 3 carries no histories: the decoder starts from zero.
    chs[ch] = l.history >= 0 ? Channel{p.hist1[ch], p.hist2[ch]} : Channel{0, 0};
  }
  u8* blk = file.data() + hdrlen;
  for (s32 r = 0; r < rows; r++) {
    for (s32 ch = 0; ch < p.nch; ch++, blk += OSQ_BLOCK_LEN) {
      // Past the last frame the block repeats the last sample.
      s32 x[OSQ_BLOCK_SMPL];
      for (s32 i = 0; i < OSQ_BLOCK_SMPL; i++) {
        const s32 f = std::min(r * OSQ_BLOCK_SMPL + i, nframes - 1);
        x[i] = f < 0 ? 0 : samples[(size_t)f * p.nch + ch];
      }
      encodeBlock(x, k1, k2, chs[ch], key, km, ka, blk);
    }
  }
  OSQHDR_END end{};
  end.magic[0] = OSQ_MAGIC0;
  end.magic[1] = OSQ_MAGIC1_END;
  end.len.set(kEndPayload);
  // After the last row blk points just behind the audio; the payload bytes that follow are still
  // zero from the allocation.
  std::memcpy(blk, &end, sizeof end);

  if (layout) *layout = Layout{hdrlen, rows * p.nch, p.loop ? loop_start_ofs : 0, p.loop ? loop_end_ofs : 0};
  out.swap(file);
  return true;
}

}  // namespace osqenc
