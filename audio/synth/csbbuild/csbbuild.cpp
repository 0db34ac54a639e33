/*
 * Lays a Sheet out front to back in one growing byte vector: header, chunks, synth records, then
 * the samples, parts, curves and points those records refer to. Indices between cues and synths
 * become file offsets on the way, so build has checkSheet verify them before it writes anything.
 * Space is first reserved as zeros and later filled through its offset, which lets a field be
 * patched once its value is known. The data size and the walk limit go into the header last.
 */
#include "audio/synth/csbbuild/csbbuild.h"

#include <cmath>
#include <cstring>

namespace csbbuild {

namespace {

using csb::store16;
using csb::store32;

constexpr u32 kHeaderBytes = 48;  // the header fields, rounded up to the chunk grid

// Positions are handed out as offsets and not as pointers, because a later reserve may move the
// vector's storage.
struct Writer {
  std::vector<u8>& out;
  // Rounds n up to a multiple of 4, so 10 bytes take 12. As the header's 48 bytes are on the grid,
  // each offset returned is on it too, which the chunk walk insists on.
  u32 reserve(u32 n) {
    u32 at = (u32)out.size();
    out.resize(out.size() + ((n + 3) & ~3u), 0);
    return at;
  }
  void w32(u32 at, u32 v) { store32(&out[at], v); }
  void w16(u32 at, u16 v) { store16(&out[at], v); }
  void tag(u32 at, const char* t) { std::memcpy(&out[at], t, 4); }
};

// Covers the fixed fields and the offset list of a record: a random synth with 3 choices takes 4 +
// 12 = 16 bytes. Samples, parts and curves are reserved separately.
u32 recordSize(const Synth& s) {
  switch (s.kind) {
    case csb::kMemorySynth: return csb::kMemSize;
    case csb::kRandomSynth: return csb::kRandomList + 4 * (u32)s.choices.size();
    case csb::kControlSynth: return csb::kControlList + 4 * (u32)s.parts.size();
    default: return 4;
  }
}

// One kept chunk with a count: its entries written by `entry`.
template <typename T, typename F>
void chunk(Writer& w, csb::Chunk id, const std::vector<T>& rows, F entry) {
  // An empty table leaves no chunk at all, not one with a count of 0.
  if (rows.empty()) return;
  const csb::ChunkKind& k = csb::kChunkKinds[(int)id];
  u32 at = w.reserve(csb::kChunkEntries + k.entrySize * (u32)rows.size());
  w.tag(at, k.tag);
  // The size counts what follows it, the count field included: two MSAG entries give 4 + 8 = 12,
  // and the walk steps 8 + 12 = 20 bytes to the next chunk.
  w.w32(at + 4, 4 + k.entrySize * (u32)rows.size());
  w.w32(at + csb::kChunkCount, (u32)rows.size());
  for (size_t i = 0; i < rows.size(); i++) entry(at + csb::kChunkEntries + k.entrySize * (u32)i, rows[i]);
}

// build uses these indices on its offset table without another check, so a bad one has to be
// refused here. For a cue, -1 is allowed and means no synth.
bool checkSheet(const Sheet& sheet, std::string& error) {
  auto bad = [&](s32 i) { return i < 0 || (size_t)i >= sheet.synths.size(); };
  for (const Cue& c : sheet.cues)
    if (c.synth != -1 && bad(c.synth)) return error = "cue " + std::to_string(c.id) + ": no synth " + std::to_string(c.synth), false;
  for (size_t i = 0; i < sheet.synths.size(); i++) {
    const Synth& s = sheet.synths[i];
    std::string name = "synth " + std::to_string(i);
    // The channel range is tested before the remainder, so a count of 0 never becomes a divisor.
    if (s.kind == csb::kMemorySynth && (s.channels < 1 || s.channels > 2 || s.samples.size() % s.channels))
      return error = name + ": channels must be 1 or 2 and the samples whole frames", false;
    for (s32 c : s.choices)
      if (bad(c)) return error = name + ": no synth " + std::to_string(c), false;
    for (const Part& p : s.parts)
      if (bad(p.synth)) return error = name + ": no synth " + std::to_string(p.synth), false;
  }
  return true;
}

}  // namespace

// A refused sheet leaves out as it was; otherwise its old contents are replaced.
bool build(const Sheet& sheet, std::vector<u8>& out, std::string& error, Layout* layout) {
  if (!checkSheet(sheet, error)) return false;
  // The header, as one assignment: growing an emptied vector here trips a
  // false bounds warning of the optimiser.
  out.assign(kHeaderBytes, 0);
  Writer w{out};
  std::memcpy(out.data(), csb::kMagic, 4);
  if (sheet.damage.badMagic) out[0] = 'X';
  // The first chunk is found at 8 plus this value: 48 - 8 = 40 leads back to 48.
  w.w32(csb::kHeaderRestSize, kHeaderBytes - 8);
  w.w32(csb::kHeaderVersion, sheet.version);
  w.w32(csb::kHeaderCueCount, (u32)sheet.cues.size());

  // Chunks: CUEL first, then the group tables.
  const u32 cueEntry = csb::kChunkKinds[(int)csb::Chunk::CUEL].entrySize;
  // Written even when there are no cues. The entries stay zero until the synth offsets are known.
  u32 cuel = w.reserve(csb::kChunkHead + cueEntry * (u32)sheet.cues.size());
  w.tag(cuel, "CUEL");
  w.w32(cuel + 4, cueEntry * (u32)sheet.cues.size());
  chunk(w, csb::Chunk::MSAG, sheet.assignGroups, [&](u32 at, const AssignGroup& g) {
    out[at] = g.voiceGroup;
    out[at + 1] = g.limit;
    w.w16(at + 2, g.priority);
  });
  chunk(w, csb::Chunk::PARG, sheet.paramGroups, [&](u32 at, const ParamGroup& g) {
    w.w16(at, g.output);
    w.w16(at + 2, g.envelope);
    w.w16(at + 4, g.patchbay);
  });
  chunk(w, csb::Chunk::OUTG, sheet.outputs, [&](u32 at, const Output& o) {
    for (int i = 0; i < 16; i++) w.w32(at + 4 * i, o[i]);
  });
  chunk(w, csb::Chunk::ADSR, sheet.envelopes, [&](u32 at, const Envelope& e) {
    for (int i = 0; i < 6; i++) w.w16(at + 2 * i, (u16)e[i]);
  });
  chunk(w, csb::Chunk::SSAG, sheet.streamGroups, [&](u32 at, u32 v) { w.w32(at, v); });
  w.reserve(csb::kChunkHead);  // a zero tag ends the walk
  // Taken after the terminator, so the walk still reads the zero tag before it reaches the limit.
  u32 walkLimit = (u32)out.size();
  // CUEL is the first chunk and starts right at kHeaderBytes, so clearing its tag ends the walk
  // before any chunk.
  if (sheet.damage.zeroFirstTag) std::memset(&out[kHeaderBytes], 0, 4);

  // Synth records, then what they point to.
  std::vector<u32> at(sheet.synths.size());
  // Every record gets its offset before any is filled, so a synth may refer to one that comes
  // later in the list.
  for (size_t i = 0; i < sheet.synths.size(); i++) at[i] = w.reserve(recordSize(sheet.synths[i]));
  for (size_t i = 0; i < sheet.synths.size(); i++) {
    const Synth& s = sheet.synths[i];
    u32 r = at[i];
    out[r] = s.kind;
    switch (s.kind) {
      case csb::kMemorySynth: {
        u32 frames = (u32)(s.samples.size() / s.channels);
        u32 data = w.reserve(2 * (u32)s.samples.size());
        // De-interleaved: the second channel follows the first.
        for (u32 f = 0; f < frames; f++)
          for (u32 c = 0; c < s.channels; c++) {
            u16 v = (u16)s.samples[(size_t)f * s.channels + c];
            // With 100 stereo frames, frame 3 of the second channel goes to data + 2 * (100 + 3) =
            // data + 206. The low byte is stored first, which is why store16 is not used.
            u32 o = data + 2 * (c * frames + f);
            out[o] = (u8)v;
            out[o + 1] = (u8)(v >> 8);
          }
        out[r + csb::kMemChannels] = s.channels;
        out[r + csb::kMemPriority] = s.priority;
        w.w16(r + csb::kMemAssignGroup, s.assignGroup);
        w.w16(r + csb::kMemParamGroup, s.paramGroup);
        w.w32(r + csb::kMemVolume, s.volume);
        // Bytes of one channel, not of the whole sample data: 100 frames give 200, mono or stereo.
        w.w32(r + csb::kMemLength, 2 * frames);
        w.w32(r + csb::kMemData, data);
        w.w16(r + csb::kMemRate, s.rate);
        w.w32(r + csb::kMemLoopStart, s.loopStart);
        w.w32(r + csb::kMemLoopEnd, s.loopEnd);
        break;
      }
      case csb::kStreamSynth:
        out[r + 2] = s.streamGroup;
        break;
      case csb::kRandomSynth:
        w.w16(r + csb::kRandomCount, (u16)s.choices.size());
        for (size_t c = 0; c < s.choices.size(); c++) w.w32(r + csb::kRandomList + 4 * (u32)c, at[s.choices[c]]);
        break;
      case csb::kControlSynth:
        w.w16(r + csb::kControlCount, (u16)s.parts.size());
        w.w32(r + csb::kControlVolume, s.volume);
        for (size_t p = 0; p < s.parts.size(); p++) {
          const Part& part = s.parts[p];
          // The part's offset list is reserved along with it; each curve and then its points
          // follow, and their offsets are entered as they are placed.
          u32 pr = w.reserve(csb::kPartCurves + 4 * (u32)part.curves.size());
          w.w32(r + csb::kControlList + 4 * (u32)p, pr);
          w.w32(pr + csb::kPartSynth, at[part.synth]);
          w.w16(pr + csb::kPartLow, part.low);
          w.w16(pr + csb::kPartHigh, part.high);
          w.w16(pr + csb::kPartCurveCount, (u16)part.curves.size());
          out[pr + csb::kPartSilenceStop] = part.silenceStop;
          for (size_t c = 0; c < part.curves.size(); c++) {
            const Curve& curve = part.curves[c];
            u32 cr = w.reserve(csb::kCurvePoints + 4 * (u32)curve.points.size());
            w.w32(pr + csb::kPartCurves + 4 * (u32)c, cr);
            w.w16(cr + csb::kCurveTarget, curve.target);
            w.w16(cr + csb::kCurvePointCount, (u16)curve.points.size());
            for (size_t k = 0; k < curve.points.size(); k++) {
              u32 pt = w.reserve(csb::kPointSize);
              w.w32(cr + csb::kCurvePoints + 4 * (u32)k, pt);
              w.w32(pt, (u32)curve.points[k].base);
              w.w32(pt + 4, (u32)curve.points[k].upper);
              w.w32(pt + 8, (u32)curve.points[k].slope);
            }
          }
        }
        break;
    }
  }
  for (size_t i = 0; i < sheet.cues.size(); i++) {
    u32 e = cuel + csb::kChunkHead + cueEntry * (u32)i;
    w.w32(e + csb::kCueId, sheet.cues[i].id);
    // Offset 0 is the header, and synthRecordSize refuses it, so it can stand for no synth.
    w.w32(e + csb::kCueSynth, sheet.cues[i].synth < 0 ? 0 : at[sheet.cues[i].synth]);
  }
  w.w32(csb::kHeaderDataSize, (u32)((s64)out.size() + sheet.damage.dataSizeDelta));
  // The separate flag lets a test ask for a limit of 0.
  w.w32(csb::kHeaderWalkLimit, sheet.damage.walkLimitSet ? sheet.damage.walkLimit : walkLimit);
  if (layout) *layout = Layout{kHeaderBytes, walkLimit, at};
  return true;
}

// The second channel runs a quarter turn ahead: at 1000 Hz and 48000 frames a second, frame 12 is
// 12000 in the first and 0 in the second. The amplitude must fit in an s16.
std::vector<s16> tone(double hz, u32 frames, u32 rate, u8 channels, double amplitude) {
  std::vector<s16> s((size_t)frames * channels);
  for (u32 f = 0; f < frames; f++)
    for (u32 c = 0; c < channels; c++)
      s[(size_t)f * channels + c] = (s16)std::lround(amplitude * std::sin(2 * M_PI * hz * f / rate + c * M_PI / 2));
  return s;
}

}  // namespace csbbuild
