/*
 * Turns 16-bit PCM into a keyed or unkeyed frame stream held in memory. encode checks the
 * parameters, writes the header, pads the input with zeros to whole frames, and then handles one
 * frame at a time. The filter bank gives 36 samples per subband, their peaks give the scale
 * factors, the allocator spends the frame's bits by those peaks, and the bit writer appends the
 * result. The filter bank's history and the padding remainder carry over from frame to frame, so
 * frames must be made in order. Costs counted in Allocate must match the bits encode writes, or a
 * frame would outgrow its fixed length.
 */
#include "audio/middleware/formats/owqenc/owqenc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "audio/middleware/formats/osq_fmt.h"
#include "audio/middleware/formats/owq_tab.h"
#include "audio/middleware/formats/skg.h"

namespace owqenc {

namespace {

// Bit rates of Layer II at low sampling frequencies, by index (0: free).
constexpr s32 kRates[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
constexpr s32 kPartSmpl = 12;  // subband samples per scale-factor part
// Three parts of 12 slots; 36 slots of 32 PCM samples make one frame of 1152.
constexpr s32 kFrameSbSmpl = 36;

// The search starts at 1, so 0 kbps gives -1 instead of matching the free-rate entry.
s32 RateIndex(s32 kbps) {
  for (s32 i = 1; i < 15; i++)
    if (kRates[i] == kbps) return i;
  return -1;
}

s32 SfreqIndex(s32 sfreq) { return sfreq == 22050 ? 0 : sfreq == 24000 ? 1 : sfreq == 16000 ? 2 : -1; }

// Packs values most significant bit first. put(0xFFF, 12) pushes 0xFF and holds four ones; the
// header bits 0, 10 and 1 that follow complete the byte 0xF5. Bits of an unfinished byte are not
// in the vector until flush.
class BitWriter {
 public:
  explicit BitWriter(std::vector<u8>& out) : m_out(out) {}
  void put(u32 v, s32 n) {
    for (s32 i = n - 1; i >= 0; i--) {
      m_acc = (u8)(m_acc << 1 | ((v >> i) & 1));
      if (++m_n == 8) {
        m_out.push_back(m_acc);
        m_acc = 0;
        m_n = 0;
      }
    }
  }
  void flush() {
    // Fills the last byte with zero bits; on a byte boundary it adds nothing.
    if (m_n > 0) put(0, 8 - m_n);
  }

 private:
  std::vector<u8>& m_out;
  u8 m_acc = 0;
  s32 m_n = 0;
};

// The polyphase analysis: 32 new samples in, one sample per subband out.
class Analysis {
 public:
  Analysis() {
    for (s32 k = 0; k < OWQ_NSUBBAND; k++)
      for (s32 i = 0; i < 64; i++) m_m[k][i] = std::cos((2 * k + 1) * (i - 16) * M_PI / 64.0);
    for (s32 i = 0; i < 512; i++) m_c[i] = owq_Window(i) / 32.0;
  }
  void run(const s16* in, double out[OWQ_NSUBBAND]) {
    // The newest sample stands at index 0, so the history moves up by 32 and the new block goes in
    // reversed: in[31] to m_x[0], in[0] to m_x[31]. The two ranges overlap, hence memmove.
    std::memmove(m_x + 32, m_x, sizeof(double) * (512 - 32));
    for (s32 i = 0; i < 32; i++) m_x[31 - i] = in[i] / 32768.0;
    double y[64];
    for (s32 i = 0; i < 64; i++) {
      double s = 0;
      // Folding the 512 windowed samples into 64 sums first leaves 64 products per subband instead
      // of 512.
      for (s32 j = 0; j < 8; j++) s += m_c[i + 64 * j] * m_x[i + 64 * j];
      y[i] = s;
    }
    for (s32 k = 0; k < OWQ_NSUBBAND; k++) {
      double s = 0;
      for (s32 i = 0; i < 64; i++) s += m_m[k][i] * y[i];
      out[k] = s;
    }
  }

 private:
  // The last 512 samples, silence at first. They persist between calls, so one object serves one
  // continuous signal.
  double m_x[512] = {};
  double m_c[512];
  double m_m[OWQ_NSUBBAND][64];
};

// The tightest scale-factor index for a peak: the largest index whose factor
// still holds it.
s32 ScaleIndex(double peak) {
  // Factors grow as the index falls, so the first hit is the tightest: a peak of 0.5 gives index 6
  // (2^-1), as index 7 holds only about 0.397. Silence gives 62.
  for (s32 i = 62; i >= 0; i--)
    if (std::pow(2.0, 1.0 - i / 3.0) >= peak) return i;
  // Reached only by a peak above 2.0, the largest factor; Quantize then clamps the excess.
  return 0;
}

// One subband's choices for one frame. With alloc 0 only its allocation field is written, and the
// scale factors are dropped.
struct Band {
  s32 scf[3];
  s32 scfsi;
  s32 alloc;
};

// Shares scale factors of parts that are within two steps of each other,
// keeping the larger factor.
void ChooseScfsi(Band& b) {
  const s32* s = b.scf;
  auto near = [](s32 a, s32 c) { return std::abs(a - c) <= 2; };
  // All three pairs are tested because closeness does not chain: 10, 12, 14 has close neighbours
  // but ends 4 apart, so it becomes 10, 10, 14 with code 1.
  if (near(s[0], s[1]) && near(s[1], s[2]) && near(s[0], s[2])) {
    b.scfsi = 2;
    // The smaller index is the larger factor, so a peak that fitted its own part's factor also
    // fits the shared one.
    b.scf[0] = b.scf[1] = b.scf[2] = std::min({s[0], s[1], s[2]});
  } else if (near(s[0], s[1])) {
    b.scfsi = 1;
    b.scf[0] = b.scf[1] = std::min(s[0], s[1]);
  } else if (near(s[1], s[2])) {
    b.scfsi = 3;
    b.scf[1] = b.scf[2] = std::min(s[1], s[2]);
  } else {
    b.scfsi = 0;
  }
}

// Must equal the number of indices encode writes for the same code, since Allocate charges 6 bits
// for each.
s32 ScfCount(s32 scfsi) { return scfsi == 0 ? 3 : scfsi == 2 ? 1 : 2; }

// Bits for a whole frame: a 5-bit grouped code costs 12 x 5 = 60, an ungrouped 5-bit class 36 x 5
// = 180.
s32 SampleBits(const OWQ_QCLASS& q) { return q.grouped ? q.bits * OWQ_GRANULES : q.bits * kFrameSbSmpl; }

// Greedy allocation within `budget` bits (after the allocation fields).
void Allocate(Band bands[OWQ_SBLIMIT], const double peak[OWQ_SBLIMIT], s32 budget) {
  bool done[OWQ_SBLIMIT] = {};
  // Silent subbands are out from the start, which also keeps zero away from the logarithm below.
  for (s32 sb = 0; sb < OWQ_SBLIMIT; sb++) done[sb] = peak[sb] < 1e-6;
  for (;;) {
    s32 best = -1;
    double best_need = -1e9;
    for (s32 sb = 0; sb < OWQ_SBLIMIT; sb++) {
      const OWQ_ALLOC& a = owq_AllocOf(sb);
      // The next allocation must fit the field: with 2 bits, 3 is the last one.
      if (done[sb] || bands[sb].alloc + 1 >= (1 << a.nbal)) continue;
      // Decibels above one 16-bit step: a peak of 1.0 is about 90.3, and a 3-step class takes off
      // 9.5, leaving a need of 80.8.
      const double level = 20.0 * std::log10(peak[sb] * 32768.0);
      const double snr = bands[sb].alloc ? 20.0 * std::log10((double)a.cls[bands[sb].alloc].steps) : 0.0;
      if (level - snr > best_need) {
        best_need = level - snr;
        best = sb;
      }
    }
    // Bits may be left over: once no remaining subband needs more than 0 dB, further steps are not
    // bought.
    if (best < 0 || best_need <= 0.0) return;
    Band& b = bands[best];
    const OWQ_ALLOC& a = owq_AllocOf(best);
    // The new class replaces the old one, so only the difference is paid. The first step also pays
    // for the selection code and the scale factors.
    s32 cost = SampleBits(a.cls[b.alloc + 1]) - (b.alloc ? SampleBits(a.cls[b.alloc]) : 0);
    if (b.alloc == 0) cost += 2 + 6 * ScfCount(b.scfsi);
    if (cost > budget) {
      // Only this subband is given up; others may still find a cheaper step. Each pass either
      // raises an allocation or retires a subband, so the loop ends.
      done[best] = true;
      continue;
    }
    budget -= cost;
    b.alloc++;
  }
}

s32 Quantize(double x, s32 steps) {
  // Solves x = (2c - (steps - 1)) / steps for the code c. With 3 steps, 0 gives 1, while 1.0
  // rounds to 3 and is clamped to 2.
  return (s32)std::clamp(std::lround((x * steps + steps - 1) / 2.0), 0L, (long)steps - 1);
}

void PutHeader(const Params& p, s32 total, std::vector<u8>& out) {
  constexpr s32 kMarkerOfs = kHeaderLen - 4;
  // The zero fill also supplies the fields that are not set below, among them the four bytes
  // skipped before the play parameters.
  out.assign(kHeaderLen, 0);
  OSQHDR_COMMON c{};
  c.magic[0] = OSQ_MAGIC0;
  c.marker_ofs.set((u16)kMarkerOfs);
  c.enctype = OSQ_ENCTYPE_ADPCM_MAX + 1;
  c.blklen = (u8)(2 * OWQ_GRANULE_SMPL);
  c.bits = 16;
  c.nch = 1;
  c.sfreq.set((u32)p.sfreq);
  c.total.set((u32)total);
  c.version = OSQ_VERSION_OWQ;
  c.flags = p.flags;
  std::memcpy(out.data(), &c, sizeof c);
  // Extension area: a reserved word, the loop count 0, then the channel's
  // play parameters.
  OSQHDR_PLAYPRM prm{};
  prm.vol_present.set(p.has_volume ? 1 : 0);
  prm.vol.set((u16)p.volume);
  prm.drct_present = p.has_direct ? 1 : 0;
  prm.drct = p.direct;
  prm.pan_present = p.has_pan ? 1 : 0;
  prm.pan = p.pan;
  std::memcpy(out.data() + sizeof c + 4, &prm, sizeof prm);
  std::memcpy(out.data() + kMarkerOfs - 2, OSQ_MARKER, sizeof OSQ_MARKER);
}

}  // namespace

bool encode(const Params& p, const s16* samples, s32 nsamples, std::vector<u8>& out, std::string& error) {
  const s32 rate_idx = RateIndex(p.kbps), sf_idx = SfreqIndex(p.sfreq);
  if (rate_idx < 0 || sf_idx < 0 || nsamples < 0 || (nsamples > 0 && samples == nullptr) ||
      (p.flags != 0 && p.flags != 8 && p.flags != 16)) {
    error = "[owqenc] err: a rate of 16000, 22050 or 24000 Hz, a bit rate of the table and flags 0, 8 or 16";
    return false;
  }
  u16 key[3] = {0, 0, 0};
  if (p.flags == 16) SKG_GetDefKey(&key[0], &key[1], &key[2]);
  if (p.flags == 8) SKG_GenerateKey(p.key.c_str(), &key[0], &key[1], &key[2]);

  std::vector<u8> file;
  PutHeader(p, nsamples, file);
  // Rounds up with the decoder's delay included: 5000 samples need 5480, so 5 frames. Empty input
  // still gives one frame.
  const s32 nframes = (nsamples + OWQ_DROP_SMPL + OWQ_FRAME_SMPL - 1) / OWQ_FRAME_SMPL;
  std::vector<s16> pcm((size_t)nframes * OWQ_FRAME_SMPL, 0);
  if (nsamples > 0) std::copy(samples, samples + nsamples, pcm.begin());
  Analysis analysis;
  // Bytes per frame times the sampling rate, kept whole so that the remainder is exact. 48 kbps at
  // 22050 Hz gives 313 bytes and remainder 10350; the third frame reaches 31050, is padded to 314
  // and leaves 9000.
  const s64 bytes_x = 144LL * p.kbps * 1000;
  s64 remainder = 0;
  for (s32 f = 0; f < nframes; f++) {
    double sb[kFrameSbSmpl][OWQ_NSUBBAND];
    for (s32 t = 0; t < kFrameSbSmpl; t++) analysis.run(pcm.data() + (size_t)f * OWQ_FRAME_SMPL + 32 * t, sb[t]);
    remainder += bytes_x % p.sfreq;
    const s32 padding = remainder >= p.sfreq ? 1 : 0;
    if (padding) remainder -= p.sfreq;
    const s32 frame_bytes = (s32)(bytes_x / p.sfreq) + padding;

    Band bands[OWQ_SBLIMIT] = {};
    double peak[OWQ_SBLIMIT];
    // 32 header bits, then 75 bits of allocation fields in the loop. The smallest frame, 48 bytes,
    // still leaves 277.
    s32 budget = frame_bytes * 8 - 32;
    for (s32 s = 0; s < OWQ_SBLIMIT; s++) {
      budget -= owq_AllocOf(s).nbal;
      peak[s] = 0;
      for (s32 part = 0; part < 3; part++) {
        double m = 0;
        for (s32 t = 0; t < kPartSmpl; t++) m = std::max(m, std::fabs(sb[part * kPartSmpl + t][s]));
        bands[s].scf[part] = ScaleIndex(m);
        peak[s] = std::max(peak[s], m);
      }
      // Must come before Allocate, which prices the scale factors by the chosen code.
      ChooseScfsi(bands[s]);
    }
    Allocate(bands, peak, budget);

    const size_t start = file.size();
    BitWriter w(file);
    w.put(0xFFF, 12);
    w.put(0, 1);  // ID: the low sampling frequencies
    w.put(2, 2);  // Layer II
    w.put(1, 1);  // no checksum
    w.put((u32)rate_idx, 4);
    w.put((u32)sf_idx, 2);
    w.put((u32)padding, 1);
    w.put(0, 1);
    w.put(3, 2);  // single channel
    w.put(0, 2);
    w.put(0, 4);  // copyright, original, emphasis
    for (s32 s = 0; s < OWQ_SBLIMIT; s++) w.put((u32)bands[s].alloc, owq_AllocOf(s).nbal);
    // The key sequence restarts in every frame, so a frame's codes do not depend on earlier
    // frames.
    u16 state = key[0];
    for (s32 s = 0; s < OWQ_SBLIMIT; s++) {
      if (!bands[s].alloc) continue;
      u32 code = (u32)bands[s].scfsi;
      // Subband 0 is written plain and does not advance the state, nor do unallocated subbands; a
      // reader has to step in the same way.
      if (s > 0 && p.flags != 0) {
        code ^= (u32)(state >> 14);
        state = SKG_GetNextKey(state, key[1], key[2]);
      }
      w.put(code, 2);
    }
    for (s32 s = 0; s < OWQ_SBLIMIT; s++) {
      const Band& b = bands[s];
      if (!b.alloc) continue;
      // Parts whose index is written, by selection code: code 1 shares parts 0 and 1, code 3
      // shares parts 1 and 2.
      static constexpr s32 kWritten[4][3] = {{0, 1, 2}, {0, 2, -1}, {0, -1, -1}, {0, 1, -1}};
      for (s32 k : kWritten[b.scfsi])
        if (k >= 0) w.put((u32)b.scf[k], 6);
    }
    // A granule is three slots, so four granules span one scale-factor part and g / 4 picks it.
    for (s32 g = 0; g < OWQ_GRANULES; g++) {
      for (s32 s = 0; s < OWQ_SBLIMIT; s++) {
        const Band& b = bands[s];
        if (!b.alloc) continue;
        const OWQ_QCLASS& q = owq_AllocOf(s).cls[b.alloc];
        const double factor = std::pow(2.0, 1.0 - b.scf[g / 4] / 3.0);
        s32 codes[3];
        for (s32 k = 0; k < 3; k++) codes[k] = Quantize(sb[3 * g + k][s] / factor, q.steps);
        // The first sample is the lowest digit in base steps: codes 2, 0, 1 with 3 steps give 2 +
        // 0 + 9 = 11.
        if (q.grouped)
          w.put((u32)(codes[0] + codes[1] * q.steps + codes[2] * q.steps * q.steps), q.bits);
        else
          for (s32 c : codes) w.put((u32)c, q.bits);
      }
    }
    w.flush();
    // Unspent bits become zeros up to the exact frame length. Allocate stayed within the budget,
    // so nothing written is cut off.
    file.resize(start + (size_t)frame_bytes, 0);
  }
  const u8 end[4] = {OSQ_MAGIC0, OSQ_MAGIC1_END, 0x00, 0x0C};
  file.insert(file.end(), end, end + 4);
  out.swap(file);
  return true;
}

}  // namespace owqenc
