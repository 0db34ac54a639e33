// Cue sheets: the builder against a file assembled by hand, the reader's
// checks and chunk walk, and the sheet's heap blocks.
#include <cstring>

#include "audio/synth/csbbuild/csbbuild.h"
#include "audio/synth/tests/synth_rig.h"
#include "base/platform/Platform.h"

namespace csb_test {

namespace {

using synthtest::Errors;
using synthtest::Rig;
using synthtest::Warnings;

// The values take in zero, both signs and the two ends of the 16-bit range, so a swapped byte or a
// lost sign shows up in the file comparison.
const std::vector<s16> kEight = {0, 1000, -1000, 2000, -2000, 32767, -32768, 7};

// Writes x with its high byte first, as the header and chunk fields are stored. It overwrites
// bytes in place and does not grow v, so the four bytes from at must already exist.
void be32(std::vector<u8>& v, size_t at, u32 x) {
  v[at] = (u8)(x >> 24), v[at + 1] = (u8)(x >> 16), v[at + 2] = (u8)(x >> 8), v[at + 3] = (u8)x;
}

// Header, one CUEL entry, a zero tag, one mono memory synth, eight samples.
std::vector<u8> HandFile() {
  std::vector<u8> f(128, 0);
  std::memcpy(&f[0], "TALF", 4);
  // Offsets stored this way count from byte 8, so 40 + 8 gives 48.
  be32(f, 4, 40);      // the first chunk at 48
  be32(f, 8, 0x5100);  // version
  be32(f, 12, 128);    // data size
  be32(f, 16, 80);     // walk limit
  be32(f, 40, 1);      // cues
  std::memcpy(&f[48], "CUEL", 4);
  // The chunk size counts what follows the tag and size fields: one entry of 16 bytes, from 56 to
  // 71. The next tag is then read at 48 + 8 + 16 = 72, where the zeros end the walk. CUEL carries
  // no count of its own; that is the header's field at 40.
  be32(f, 52, 16);
  be32(f, 56, 5);      // cue id
  be32(f, 64, 80);     // its synth
  f[80] = 1;           // memory synth
  f[81] = 1;           // mono
  be32(f, 88, 0x10000);  // volume 1.0
  be32(f, 92, 16);       // bytes per channel
  be32(f, 96, 112);      // sample data
  f[102] = 0x56, f[103] = 0x22;  // 22050 Hz
  // Samples are stored low byte first, unlike the fields above. For example -1000 is 0xFC18 and
  // becomes 18 FC. Eight samples of two bytes fill 112 to 127, which is the end of the data.
  for (size_t i = 0; i < kEight.size(); i++) {
    f[112 + 2 * i] = (u8)kEight[i];
    f[113 + 2 * i] = (u8)((u16)kEight[i] >> 8);
  }
  return f;
}

// The same content as HandFile in the builder's terms. What is not set here, such as the version,
// mono and the volume of 1.0, comes from the builder's defaults, so changing a default breaks the
// byte comparison.
csbbuild::Sheet HandSheet() {
  csbbuild::Sheet s;
  csbbuild::Synth m;
  m.rate = 22050;
  m.samples = kEight;
  s.synths = {m};
  s.cues = {{5, 0}};
  return s;
}

// A failed build is reported but does not stop the test, because a function that returns a value
// cannot use the ASSERT macros. The optional layout receives the offsets at which the synths were
// written.
std::vector<u8> Build(const csbbuild::Sheet& s, csbbuild::Layout* layout = nullptr) {
  std::vector<u8> out;
  std::string error;
  EXPECT_TRUE(csbbuild::build(s, out, error, layout)) << error;
  return out;
}

// Every kind of synth and every group table.
csbbuild::Sheet FullSheet() {
  // Synths refer to one another by index in s.synths, while assignGroup and paramGroup count from
  // 1. Cue n leads to synth n for 0 to 3; cue 4 has -1, meaning no synth, so that looking it up
  // must fail although the cue exists.
  csbbuild::Sheet s;
  csbbuild::Synth mono;
  mono.samples = csbbuild::tone(440, 100, 48000, 1);
  mono.loopStart = 10;
  mono.loopEnd = 90;
  mono.assignGroup = 1;
  mono.paramGroup = 1;
  csbbuild::Synth stereo;
  stereo.channels = 2;
  stereo.samples = csbbuild::tone(220, 50, 24000, 2);
  csbbuild::Synth random;
  random.kind = csb::kRandomSynth;
  random.choices = {0, 1};
  csbbuild::Synth control;
  control.kind = csb::kControlSynth;
  control.parts = {{0, 0, 50, 1, {{1, {{65536, 25, -100}, {0, 50, 0}}}}}, {1, 40, 100, 0, {}}};
  s.synths = {mono, stereo, random, control};
  s.cues = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, -1}};
  s.assignGroups = {{0, 4, 10}};
  s.paramGroups = {{1, 1, 0}, {0, 0, 0}};
  s.outputs = {csbbuild::Output{46341, 46341}};
  s.envelopes = {csbbuild::Envelope{-12000, -1200, -12000, -12000, 0, -6000}};
  s.streamGroups = {7};
  return s;
}

// The cue count is left out on purpose: it is read from the header and can be nonzero while no
// table was found.
void ExpectNoTables(const _orvaucuesheet_obj* s) {
  EXPECT_EQ(s->cues, nullptr);
  EXPECT_EQ(s->msag.entries, nullptr);
  EXPECT_EQ(s->parg.entries, nullptr);
  EXPECT_EQ(s->outg.entries, nullptr);
  EXPECT_EQ(s->adsr.entries, nullptr);
  EXPECT_EQ(s->ssag.entries, nullptr);
}

// Ties the builder to a layout worked out independently of it, so the later tests can use built
// sheets as valid input.
TEST(CsbBuild, TheBuilderWritesTheHandAssembledFile) {
  EXPECT_EQ(Build(HandSheet()), HandFile());
}

TEST(CsbLoad, TheHandAssembledFileLoads) {
  Rig rig;
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->id, 1);
  EXPECT_EQ(s->flags, 1);
  std::vector<u8> f = HandFile();
  f.resize(200);  // the block has the size passed, the copy the header's data size
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(s->loadState, 2);
  EXPECT_EQ(s->cueCount, 1);
  orvheap_mblk* b = orvHeap_BlockOf(s->data);
  EXPECT_STREQ(orvHeap_BlockName(b), "cuesheetdata");
  // The block takes the 200 bytes passed, while the comparison below covers just the 128 that the
  // header declares.
  EXPECT_EQ(b->size, 200);
  EXPECT_EQ(std::memcmp(s->data, f.data(), 128), 0);
  const u8* synth = orvauCueSheet_FindSynth(s, 5);
  EXPECT_EQ(synth, s->data + 80);
  EXPECT_EQ(orvauCueSheet_FindSynth(s, 6), nullptr);
  u32 used = orvHeap_DebugGetTotalAllocSize(rig.heap());
  orvAuCueSheet_Destroy(s);
  // The total must fall by more than the 200 bytes of sample sheet data, since the sheet object
  // goes together with its data block.
  EXPECT_LT(orvHeap_DebugGetTotalAllocSize(rig.heap()), used - 200);
  EXPECT_EQ(orvauwk.sheets.count, 0);
}

TEST(CsbLoad, EveryTableAndSynthOfABuiltSheet) {
  Rig rig;
  csbbuild::Layout layout;
  std::vector<u8> f = Build(FullSheet(), &layout);
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_TRUE(Errors().empty());
  EXPECT_EQ(s->cueCount, 5);
  EXPECT_EQ(s->msag.count, 1);
  EXPECT_EQ(s->parg.count, 2);
  EXPECT_EQ(s->outg.count, 1);
  EXPECT_EQ(s->adsr.count, 1);
  EXPECT_EQ(s->ssag.count, 1);
  // The second byte of the group {0, 4, 10}.
  EXPECT_EQ(s->msag.entries[1], 4);
  EXPECT_EQ(csb::load32(s->outg.entries), 46341u);
  EXPECT_EQ((s16)csb::load16(s->adsr.entries + 2), -1200);
  for (u32 cue = 0; cue < 4; cue++) EXPECT_EQ(orvauCueSheet_FindSynth(s, cue), s->data + layout.synthOffsets[cue]);
  EXPECT_EQ(orvauCueSheet_FindSynth(s, 4), nullptr);
  // The stereo synth's second channel follows its first.
  const u8* st = s->data + layout.synthOffsets[1];
  // The length is in bytes for one channel: 50 frames of two bytes give 100. The data offset
  // counts from the start of the file, not from the synth record.
  u32 len = csb::load32(st + csb::kMemLength), data = csb::load32(st + csb::kMemData);
  EXPECT_EQ(len, 100u);
  std::vector<s16> tone = csbbuild::tone(220, 50, 24000, 2);
  s16 right0;
  std::memcpy(&right0, s->data + data + len, 2);
  // The tone is interleaved, so tone[1] is the first sample of the right channel. In the file the
  // channels lie one after the other, which puts that sample 100 bytes after the start of the left
  // one.
  EXPECT_EQ(right0, tone[1]);
  const u8* mono = s->data + layout.synthOffsets[0];
  EXPECT_EQ(csb::load32(mono + csb::kMemLoopEnd), 90u);
}

TEST(CsbLoad, RefusedImagesLeaveTheSheetUnchanged) {
  Rig rig;
  std::vector<u8> good = Build(FullSheet());
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  orvAuCueSheet_StartLoadMemory(s, good.data(), (s32)good.size());
  // A snapshot of the whole object, pointers included. The comparison at the end therefore also
  // fails if a refused load replaces the data block, so an image has to be checked before the old
  // data is let go.
  _orvaucuesheet_obj before = *s;
  struct Bad {
    const char* name;
    s32 code;
    std::vector<u8> image;
  };
  csbbuild::Sheet magic = FullSheet(), old = FullSheet(), shortData = FullSheet();
  magic.damage.badMagic = true;
  // One below 0x5100, the version the hand-made file loads with.
  old.version = 0x50FF;
  // The header claims four bytes more than the image that is passed.
  shortData.damage.dataSizeDelta = 4;
  const Bad bad[] = {{"bad magic", -120, Build(magic)},
                     {"old version", -116, Build(old)},
                     {"data size past the image", -119, Build(shortData)},
                     {"a header cut short", -119, std::vector<u8>(good.begin(), good.begin() + 20)}};
  Errors().clear();
  orvAuCueSheet_StartLoadMemory(s, nullptr, 100);
  for (const Bad& b : bad) orvAuCueSheet_StartLoadMemory(s, b.image.data(), (s32)b.image.size());
  // The null image comes first with -117, then one code per entry of bad, in order.
  EXPECT_EQ(Errors(), (std::vector<s32>{-117, -120, -116, -119, -119}));
  EXPECT_EQ(std::memcmp(&before, s, sizeof(before)), 0);
}

TEST(CsbLoad, WalkEdges) {
  Rig rig;
  struct Edge {
    const char* name;
    void (*damage)(csbbuild::Sheet&);
  };
  // The first chunk lies at 48, so a limit of 48 leaves no room for a tag and a limit of 8 lies
  // before the walk even begins. These sheets count as empty, not as broken: no error is reported.
  const Edge edges[] = {
      {"a zero first tag", [](csbbuild::Sheet& s) { s.damage.zeroFirstTag = true; }},
      {"a walk limit at the first chunk", [](csbbuild::Sheet& s) { s.damage.walkLimitSet = true, s.damage.walkLimit = 48; }},
      {"a walk limit before it", [](csbbuild::Sheet& s) { s.damage.walkLimitSet = true, s.damage.walkLimit = 8; }},
  };
  for (const Edge& e : edges) {
    SCOPED_TRACE(e.name);
    csbbuild::Sheet sheet = FullSheet();
    e.damage(sheet);
    std::vector<u8> f = Build(sheet);
    _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
    orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
    EXPECT_EQ(s->cueCount, 5);
    ExpectNoTables(s);
    // The count is 5 here but the cue table is null, so the lookup must not go by the count alone.
    EXPECT_EQ(orvauCueSheet_FindSynth(s, 0), nullptr);
    orvAuCueSheet_Destroy(s);
  }
  EXPECT_TRUE(Errors().empty());
}

TEST(CsbLoad, TheCueCountComesFromTheHeader) {
  Rig rig;
  std::vector<u8> f = Build(FullSheet());
  be32(f, csb::kHeaderCueCount, 1);
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_NE(orvauCueSheet_FindSynth(s, 0), nullptr);
  // The chunk still holds five entries; the lookup stops after the one that the header counts.
  EXPECT_EQ(orvauCueSheet_FindSynth(s, 1), nullptr);
  // A count whose entries leave the data ends the walk at CUEL.
  be32(f, csb::kHeaderCueCount, 0x10000000);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_EQ(Errors(), std::vector<s32>{-119});
  // Sixteen bytes an entry times 0x10000000 is 2^32, which becomes 0 in 32-bit arithmetic and
  // would seem to fit. The tables after CUEL are missing too, because the walk goes no further.
  ExpectNoTables(s);
}

// A header and the given chunks, each {tag, count, entry bytes}, then a zero
// tag.
std::vector<u8> Chunks(const std::vector<std::pair<const char*, std::vector<u8>>>& chunks, u32 sizeOverride = 0) {
  // The header's cue count stays 0, so these files need no CUEL chunk.
  std::vector<u8> f(48, 0);
  std::memcpy(&f[0], "TALF", 4);
  be32(f, 4, 40);
  be32(f, 8, 0x5100);
  for (size_t i = 0; i < chunks.size(); i++) {
    const auto& [tag, entries] = chunks[i];
    size_t at = f.size();
    f.resize(at + 12 + ((entries.size() + 3) & ~3u), 0);
    std::memcpy(&f[at], tag, 4);
    // The size covers the count field and the entries, without padding. A nonzero sizeOverride
    // replaces it in the last chunk, leaving the earlier ones intact.
    be32(f, at + 4, (i + 1 == chunks.size() && sizeOverride) ? sizeOverride : 4 + (u32)entries.size());
    // The count assumes entries of four bytes, as in MSAG.
    be32(f, at + 8, (u32)entries.size() / 4);
    std::copy(entries.begin(), entries.end(), f.begin() + at + 12);
  }
  // The eight zero bytes are the closing tag and its size. One MSAG entry gives 48 + 12 + 4 + 8 =
  // 72 bytes, used as both data size and walk limit.
  f.resize(f.size() + 8, 0);
  be32(f, 12, (u32)f.size());
  be32(f, 16, (u32)f.size());
  return f;
}

TEST(CsbLoad, AChunkMetTwiceReplacesTheEarlierTable) {
  Rig rig;
  // The unknown JUNK chunk must be stepped over by its size for the second MSAG to be reached.
  std::vector<u8> f = Chunks({{"MSAG", {1, 2, 0, 3}}, {"JUNK", {9, 9, 9, 9}}, {"MSAG", {4, 5, 0, 6, 7, 8, 0, 9}}});
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_EQ(s->msag.count, 2);
  EXPECT_EQ(s->msag.entries[0], 4);
  EXPECT_TRUE(Errors().empty());
}

TEST(CsbLoad, AChunkLeavingTheDataKeepsTheTablesBeforeIt) {
  Rig rig;
  // PARG starts at 64, so its end would be 64 + 8 + 0x7FFFFFF0 = 0x80000038, which is negative as
  // a signed 32-bit value. A bounds check that adds first in signed arithmetic would let it
  // through.
  std::vector<u8> f = Chunks({{"MSAG", {1, 2, 0, 3}}, {"PARG", {0, 1, 0, 0, 0, 0, 0, 0}}}, 0x7FFFFFF0);
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_EQ(Errors(), std::vector<s32>{-119});
  EXPECT_EQ(s->msag.count, 1);
  EXPECT_EQ(s->parg.entries, nullptr);
  // An entry count past the chunk's data is caught the same way.
  f = Chunks({{"MSAG", {1, 2, 0, 3}}});
  // Offset 56 is MSAG's count field. Four bytes an entry times 0x40000000 is again 2^32, so the
  // product must not be taken in 32 bits.
  be32(f, 56, 0x40000000);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_EQ(Errors(), (std::vector<s32>{-119, -119}));
  EXPECT_EQ(s->msag.entries, nullptr);
}

TEST(CsbLoad, AnExhaustedHeap) {
  Rig rig;
  synthtest::Heap tiny(128);
  EXPECT_EQ(orvAuCueSheet_Create(tiny.get()), nullptr);
  EXPECT_EQ(Warnings(), std::vector<s32>{-12});

  // A reload that finds no room forgets the earlier tables.
  synthtest::Heap small(2048);
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(small.get());
  ASSERT_NE(s, nullptr);
  std::vector<u8> f = HandFile();
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  ASSERT_NE(orvauCueSheet_FindSynth(s, 5), nullptr);
  // The header is still valid and declares 128 bytes, but the block is sized by the length passed,
  // and 4096 bytes cannot fit in a heap of 2048. Unlike a refused image, this failure comes after
  // the old data has been given up.
  f.resize(4096);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  EXPECT_EQ(Warnings(), (std::vector<s32>{-12, -12}));
  EXPECT_EQ(s->data, nullptr);
  EXPECT_EQ(orvauCueSheet_FindSynth(s, 5), nullptr);
  ExpectNoTables(s);
  orvAuCueSheet_Destroy(s);
}

TEST(CsbDestroy, AVoiceThatNeverEndsIsStoppedAfterABoundedWait) {
  Rig rig;
  std::vector<std::string> reports;
  static std::vector<std::string>* sink = &reports;
  // The handler is a lambda without captures, so it reaches the local vector through the static
  // pointer.
  vud::Platform::setDiagnosisHandler([](vud::ErrorLevel, const char* m) { sink->push_back(m); });
  std::vector<u8> f = HandFile();
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  orvAuCueSheet_StartLoadMemory(s, f.data(), (s32)f.size());
  // A looping voice of the sheet, as a memory synth starts it.
  _orvaumemsynth_obj* m = orvauwk.freeMemsynths.first;
  // The record and voice are moved by hand from the free lists to the used ones, without a player
  // or a queued start. Setting m->sheet ties them to the sheet about to be destroyed, and the loop
  // keeps the voice from ending by itself.
  orvauList_Remove(orvauwk.freeMemsynths, m);
  orvauList_Append(orvauwk.activeMemsynths, m);
  m->state = 2;
  m->voiceCount = 1;
  m->voice[0] = orvauVoice_Attach();
  m->sheet = s;
  orvauVoice_SetLoopState(m->voice[0], 1);
  orvauVoice_Play(m->voice[0]);
  synthtest::TestClock::step = 50'000;
  orvAuCueSheet_Destroy(s);
  // The handler is removed before reports goes out of scope, since it would otherwise write to a
  // dead vector.
  vud::Platform::setDiagnosisHandler(nullptr);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(orvAu_GetNumPlayingVoice_TALLFORGE(), 0);
  EXPECT_EQ(orvauwk.activeMemsynths.count, 0);
  EXPECT_EQ(orvauwk.sheets.count, 0);
}

TEST(CsbLoad, CallerOwnedDataAndTheLoadStatus) {
  Rig rig;
  std::vector<u8> f = HandFile();
  _orvaucuesheet_obj* s = orvAuCueSheet_Create(nullptr);
  EXPECT_EQ(orvAuCueSheet_GetStatusLoad(s), 0);
  EXPECT_EQ(orvAuCueSheet_SetData(s, f.data(), (s32)f.size()), 0);
  EXPECT_EQ(s->data, f.data());
  // The sheet points into f without copying it, so f has to outlive the sheet's use of it.
  EXPECT_EQ(s->dataOwned, 0);
  EXPECT_EQ(orvauCueSheet_FindSynth(s, 5), f.data() + 80);
  // The finished load is reported once: reading the status resets it, and the next call returns 0.
  EXPECT_EQ(orvAuCueSheet_GetStatusLoad(s), 3);
  EXPECT_EQ(orvAuCueSheet_GetStatusLoad(s), 0);
  EXPECT_EQ(orvAuCueSheet_GetStatusLoad(nullptr), 0);
  EXPECT_EQ(Errors(), std::vector<s32>{-109});

  // A block the caller fills, then checks and parses.
  void* at = orvAuCueSheet_GetLoadAddress(s, (s32)f.size());
  ASSERT_NE(at, nullptr);
  // The earlier tables are dropped as soon as the address is handed out, before the new block
  // holds anything to parse.
  EXPECT_EQ(s->cues, nullptr);
  std::memcpy(at, f.data(), f.size());
  // The version occupies bytes 8 to 11 as 00 00 51 00, so changing byte 10 gives 0x5000. The
  // refusal leaves the block in place, and the caller can fill the same address again.
  static_cast<u8*>(at)[10] = 0x50;  // version 0x5000: too old
  EXPECT_EQ(orvAuCueSheet_InitializeData(s), -1);
  EXPECT_EQ(Errors(), (std::vector<s32>{-109, -116}));
  std::memcpy(at, f.data(), f.size());
  EXPECT_EQ(orvAuCueSheet_InitializeData(s), 0);
  EXPECT_EQ(orvauCueSheet_FindSynth(s, 5), static_cast<u8*>(at) + 80);
  orvAuCueSheet_Destroy(s);
  EXPECT_EQ(orvauwk.sheets.count, 0);
}

TEST(OrvAuConfig, TablesOfTheBlob) {
  Rig rig;
  // This header is 16 bytes, with the version at 8 and the walk limit at 12, and the chunks start
  // right after it.
  std::vector<u8> blob(16, 0);
  be32(blob, 8, 0x5100);
  auto add = [&](const char* tag, u32 count, u32 entrySize) {
    size_t at = blob.size();
    blob.resize(at + 12 + count * entrySize, 0);
    std::memcpy(&blob[at], tag, 4);
    be32(blob, at + 4, 4 + count * entrySize);
    be32(blob, at + 8, count);
  };
  add("HWVG", 2, 4);
  add("ADSR", 1, 12);
  add("STMH", 1, 8);
  blob.resize(blob.size() + 8, 0);
  be32(blob, 12, (u32)blob.size());
  EXPECT_EQ(orvAu_BeginConfig(blob.data()), 0);
  EXPECT_EQ(orvauwk.voiceGroups.count, 2);
  // HWVG starts at 16 and its entries follow tag, size and count, at 28. The table points into the
  // blob itself, so the blob must stay alive until the configuration ends.
  EXPECT_EQ(orvauwk.voiceGroups.entries, blob.data() + 28);
  EXPECT_EQ(orvauwk.streamHandleParams.count, 1);
  EXPECT_EQ(orvauwk.streamSynthGroups.entries, nullptr);
  EXPECT_EQ(orvAu_EndConfig(), 0);
  EXPECT_EQ(orvauwk.voiceGroups.entries, nullptr);

  EXPECT_EQ(orvAu_EndConfig(), -403);
  EXPECT_EQ(orvAu_BeginConfig(nullptr), -401);
  be32(blob, 20, 0x10000);  // HWVG runs past the walk limit
  EXPECT_EQ(orvAu_BeginConfig(blob.data()), -119);
  // HWVG's size is still wrong here, yet the result is -402: the version is checked before the
  // chunks are walked.
  be32(blob, 8, 0x50FF);
  EXPECT_EQ(orvAu_BeginConfig(blob.data()), -402);
  EXPECT_EQ(Errors(), (std::vector<s32>{-403, -401, -119, -402}));
  // Ends whatever the refused calls may have left in the shared state. It comes after the error
  // list is compared, so an error of its own does not count.
  orvAu_EndConfig();
}

}  // namespace

}  // namespace csb_test
