/*
 * Checks the header readers and the header writer against byte arrays laid out by hand, so the
 * expected values rest on field offsets and not on the encoder. Two complete headers, layout 3 and
 * layout 4, serve as the base; the tests read them whole, then patch single bytes or shorten them
 * to reach the failure results. Some outputs are preset to a value the header does not hold, which
 * shows whether a reader wrote them. The last test turns the direction round and compares written
 * bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/middleware/formats/osq_hdr.h"
#include "audio/middleware/tests/err_capture.h"

namespace osq_hdr_test {

namespace {

using Bytes = std::vector<u8>;

// Layout 3, stereo, one loop and an "AINF" chunk, assembled by hand from the
// field offsets. N = 78: the marker stands at 76, the data starts at 82.
const Bytes kLayout3 = {
    0x80, 0x00, 0x00, 0x4E,                          // magic, N
    0x03, 0x12, 0x04, 0x02,                          // type 3, 18-byte blocks, 4 bits, 2 channels
    0x00, 0x00, 0xAC, 0x44,                          // 44,100 Hz
    0x00, 0x01, 0x00, 0x00,                          // 65,536 samples
    0x01, 0xF4, 0x03, 0x00,                          // cut-off 500, version 3, flags 0
    0x00, 0x10, 0x00, 0x01,                          // 0x14: insertion 16, loop count 1
    0x00, 0x00, 0x00, 0x02,                          // 0x18: reserved, loop type 2
    0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00,  // 0x1C: start 1024 at byte 2048
    0x00, 0x00, 0xF0, 0x00, 0x00, 0x01, 0x23, 0x45,  // 0x24: end 61,440 at byte 0x12345
    'A', 'I', 'N', 'F', 0x00, 0x00, 0x00, 0x20,      // 0x2C: "AINF", length 32
    'a', 'n', 'c', 'h', 'o', 'r', '-', 't', 'h', 'r', 'e', 'e', 0, 0, 0, 0,
    0xFF, 0xF6, 0x00, 0x00, 0xFF, 0xF1, 0x00, 0x0F,  // volume -10, reserved, pans -15 and 15
    '(', 'c', ')', 'O', 'R', 'V',                    // 0x4C
};

// Layout 4, mono, scrambling class 16, histories, no loop, "AINF" at 0x24.
// N = 70: the marker stands at 68, the data starts at 74.
const Bytes kLayout4 = {
    0x80, 0x00, 0x00, 0x46,                          // magic, N
    0x02, 0x12, 0x04, 0x01,                          // type 2, 18-byte blocks, 4 bits, 1 channel
    0x00, 0x00, 0xBB, 0x80,                          // 48,000 Hz
    0x00, 0x00, 0x01, 0x00,                          // 256 samples
    0x00, 0x64, 0x04, 0x10,                          // cut-off 100, version 4, flags 0x10
    0x00, 0x00, 0x00, 0x00,                          // 0x14: reserved
    0x01, 0x02, 0xFF, 0x00, 0x7F, 0xFF, 0x80, 0x00,  // 0x18: histories 258, -256; 32767, -32768
    0xFF, 0xFE, 0x00, 0x00,                          // 0x20: insertion -2, loop count 0
    'A', 'I', 'N', 'F', 0x00, 0x00, 0x00, 0x20,      // 0x24
    'f', 'o', 'u', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0x00, 0x00, 0x00, 0xFF, 0x80, 0x00, 0x05,  // volume 0, reserved, pans -128 and 5
    '(', 'c', ')', 'O', 'R', 'V',                    // 0x44
};

// Works on its own copy, so the shared layouts stay as they are. at() throws for an offset past
// the end instead of growing the header. A temporary from here lives until the full expression
// ends, long enough for a reader called on its data().
Bytes with(Bytes b, std::initializer_list<std::pair<size_t, u8>> bytes) {
  for (auto [at, v] : bytes) b.at(at) = v;
  return b;
}
// n must not exceed the size of b; the iterator range is not checked.
Bytes cut(const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + (long)n); }

// Runs each reader over the same 82 bytes. Every expected number can be found in the array above,
// so a changed offset in one reader fails here without touching the others.
TEST(OsqHeader, HandAssembledLayout3ReadsEveryField) {
  const Bytes& b = kLayout3;
  const s32 len = (s32)b.size();
  s32 hdrlen, enctype, bits, blklen, nch, sfreq, total, blksmpl;
  ASSERT_EQ(OSQ_DecodeInfo(b.data(), len, &hdrlen, &enctype, &bits, &blklen, &nch, &sfreq, &total, &blksmpl), 0);
  // The header length is N + 4 = 78 + 4.
  EXPECT_EQ(hdrlen, 82);
  EXPECT_EQ(enctype, 3);
  EXPECT_EQ(bits, 4);
  EXPECT_EQ(blklen, 18);
  EXPECT_EQ(nch, 2);
  EXPECT_EQ(sfreq, 44100);
  EXPECT_EQ(total, 65536);
  // An 18-byte block is a 2-byte scale word and 16 bytes of 4-bit codes, two samples to a byte:
  // 32.
  EXPECT_EQ(blksmpl, 32);
  s32 cutoff, version, flags;
  EXPECT_EQ(OSQ_DecodeInfoExADPCM2(b.data(), len, &cutoff), 0);
  EXPECT_EQ(cutoff, 500);
  EXPECT_EQ(OSQ_DecodeInfoExVer(b.data(), len, &version, &flags), 0);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(flags, 0);
  // Version 3 has no history fields. The 9s must be overwritten with zeros, because a caller
  // starts its prediction from these values even when the header has none.
  s16 h1[2] = {9, 9}, h2[2] = {9, 9};
  EXPECT_EQ(OSQ_DecodeInfoExIdly(b.data(), len, h1, h2), 0);
  EXPECT_EQ(h1[0] | h1[1] | h2[0] | h2[1], 0);
  s32 insert, count, type, start, startofs, end, endofs;
  ASSERT_EQ(OSQ_DecodeInfoExLoop(b.data(), len, &insert, &count, &type, &start, &startofs, &end, &endofs), 0);
  EXPECT_EQ(insert, 16);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(start, 1024);
  EXPECT_EQ(startofs, 2048);
  EXPECT_EQ(end, 61440);
  EXPECT_EQ(endofs, 0x12345);
  s32 enabled;
  EXPECT_EQ(OSQ_DecodeInfoExLoopEncTime(b.data(), len, &enabled, &start, &end), 0);
  EXPECT_EQ(enabled, 1);
  // Loop points in encoder time leave out the 16 inserted samples: 1024 - 16 = 1008 and 61,440 -
  // 16 = 61,424.
  EXPECT_EQ(start, 1024 - 16);
  EXPECT_EQ(end, 61440 - 16);
  s32 ainflen, vol, pan[2];
  u8 id[16];
  ASSERT_EQ(OSQ_DecodeInfoAinf(b.data(), len, &ainflen, id, &vol, pan), 0);
  EXPECT_EQ(ainflen, 32);
  EXPECT_EQ(std::string((const char*)id), "anchor-three");
  EXPECT_EQ(vol, -10);
  EXPECT_EQ(pan[0], -15);
  EXPECT_EQ(pan[1], 15);
  s32 n;
  EXPECT_EQ(OSQ_IsOsqFmt(b.data(), len, &n), 0) << "fewer than 32768 bytes";
  Bytes big = b;
  // The added bytes are zeros and the header itself is unchanged, so only the buffer size turns
  // the answer from 0 to 1.
  big.resize(32768);
  EXPECT_EQ(OSQ_IsOsqFmt(big.data(), (s32)big.size(), &n), 1);
  EXPECT_EQ(n, 82);
}

// Covers what layout 4 moves: histories at 0x18 push the insertion and loop count to 0x20. The
// null outputs in the first call also show that a caller may ask for single fields.
TEST(OsqHeader, HandAssembledLayout4ReadsEveryField) {
  const Bytes& b = kLayout4;
  const s32 len = (s32)b.size();
  s32 hdrlen, sfreq, total, nch;
  ASSERT_EQ(OSQ_DecodeInfo(b.data(), len, &hdrlen, nullptr, nullptr, nullptr, &nch, &sfreq, &total, nullptr), 0);
  EXPECT_EQ(hdrlen, 74);
  EXPECT_EQ(nch, 1);
  EXPECT_EQ(sfreq, 48000);
  EXPECT_EQ(total, 256);
  s32 version, flags;
  EXPECT_EQ(OSQ_DecodeInfoExVer(b.data(), len, &version, &flags), 0);
  EXPECT_EQ(version, 4);
  EXPECT_EQ(flags, 0x10);
  s16 h1[2], h2[2];
  ASSERT_EQ(OSQ_DecodeInfoExIdly(b.data(), len, h1, h2), 0);
  // The histories are stored as pairs per channel, newest first: 0x0102 and 0xFF00 for channel 0,
  // then 0x7FFF and 0x8000 for channel 1. Both pairs are read although the header is mono.
  EXPECT_EQ(h1[0], 258);
  EXPECT_EQ(h2[0], -256);
  EXPECT_EQ(h1[1], 32767);
  EXPECT_EQ(h2[1], -32768);
  // Without a loop the reader returns -2 but still delivers the insertion and the count, so -2
  // does not mean untouched outputs. The preset 7 makes the written 0 visible.
  s32 insert = 0, count = 7;
  EXPECT_EQ(OSQ_DecodeInfoExLoop(b.data(), len, &insert, &count, nullptr, nullptr, nullptr, nullptr, nullptr), -2);
  EXPECT_EQ(insert, -2);
  EXPECT_EQ(count, 0);
  s32 ainflen, vol, pan[2];
  u8 id[16];
  ASSERT_EQ(OSQ_DecodeInfoAinf(b.data(), len, &ainflen, id, &vol, pan), 0);
  EXPECT_EQ(std::string((const char*)id), "four");
  EXPECT_EQ(vol, 0);
  EXPECT_EQ(pan[0], -128);
  EXPECT_EQ(pan[1], 5);
}

// Layout 4 with one loop: the "AINF" chunk moves behind the loop block, to
// 0x38.
Bytes layout4WithLoop() {
  // Everything up to and including the loop count at 0x22 stays; the rest is built anew behind it.
  Bytes b(cut(kLayout4, 0x24));
  b[0x23] = 1;  // loop count
  // The loop block takes 20 bytes, 0x24 to 0x38, and stays zero, since the tests only need its
  // size.
  b.resize(0x38, 0);
  const char ainf[] = "AINF";
  // Four characters, without the terminating zero of the literal.
  b.insert(b.end(), ainf, ainf + 4);
  b.insert(b.end(), {0, 0, 0, 0x20});
  // The chunk's length of 32 counts its own tag and length field, so it ends at 0x38 + 32 = 0x58.
  b.resize(0x58, 0);
  b[0x38 + 24 + 1] = 7;  // volume 7
  b.insert(b.end(), {'(', 'c', ')', 'O', 'R', 'V'});
  // The file is 0x58 + 6 = 94 bytes long and N is 4 less. It must be set last, once the size is
  // settled.
  b[3] = 0x5A;  // N = 90
  return b;
}

TEST(OsqHeader, ReaderResultsTable) {
  // 0x17 is the low byte of layout 3's loop count.
  const Bytes l3_no_loop = with(kLayout3, {{0x17, 0}});
  // Layout 3 without a loop keeps its chunk right after the loop count.
  Bytes l3_ainf_at_18 = cut(l3_no_loop, 0x18);
  for (char ch : std::string("AINF")) l3_ainf_at_18.push_back((u8)ch);
  // The chunk ends at 0x18 + 32 = 0x38. The six bytes of the marker stay zero; the row that reads
  // this header expects success, so the chunk reader does not depend on them.
  l3_ainf_at_18.resize(0x38 + 6, 0);
  l3_ainf_at_18[3] = 0x3A;  // N = 58
  const Bytes v5 = with(kLayout4, {{0x12, 5}});
  // N = 0x8000. All 82 bytes are at hand, yet the five readers called on it below must return -1.
  const Bytes big_n = with(kLayout3, {{2, 0x80}, {3, 0x00}});
  const Bytes l4_loop = layout4WithLoop();

  // One row per call, with null for the outputs that do not matter. In these rows -1 means too few
  // bytes or an N that does not cover the field, and -2 that the thing asked for is not there:
  // another magic, no loop, no chunk. The N 13 and N 14 rows sit on either side of a limit: the
  // cut-off word ends at byte 18, and N + 4 gives 17 and 18.
  struct Row {
    const char* name;
    std::function<s32()> call;
    s32 expected;
  } rows[] = {
      {"15 bytes", [&] { return OSQ_DecodeInfo(kLayout3.data(), 15, 0, 0, 0, 0, 0, 0, 0, 0); }, -1},
      {"end magic", [&] { return OSQ_DecodeInfo(with(kLayout3, {{1, 1}}).data(), 16, 0, 0, 0, 0, 0, 0, 0, 0); }, -2},
      {"N >= 0x8000 cut-off", [&] { return OSQ_DecodeInfoExADPCM2(big_n.data(), 82, nullptr); }, -1},
      {"N >= 0x8000 version", [&] { return OSQ_DecodeInfoExVer(big_n.data(), 82, nullptr, nullptr); }, -1},
      {"N >= 0x8000 history", [&] { return OSQ_DecodeInfoExIdly(with(big_n, {{0x12, 4}}).data(), 82, 0, 0); }, -1},
      {"N >= 0x8000 loop",
       [&] { return OSQ_DecodeInfoExLoop(big_n.data(), 82, 0, 0, 0, 0, 0, 0, 0); }, -1},
      {"N >= 0x8000 AINF", [&] { return OSQ_DecodeInfoAinf(big_n.data(), 82, 0, 0, 0, 0); }, -1},
      {"N 13 cut-off", [&] { return OSQ_DecodeInfoExADPCM2(with(kLayout3, {{3, 13}}).data(), 82, 0); }, -1},
      {"N 14 cut-off", [&] { return OSQ_DecodeInfoExADPCM2(with(kLayout3, {{3, 14}}).data(), 82, 0); }, 0},
      {"19 bytes version", [&] { return OSQ_DecodeInfoExVer(kLayout3.data(), 19, 0, 0); }, -1},
      {"31 bytes history", [&] { return OSQ_DecodeInfoExIdly(kLayout4.data(), 31, 0, 0); }, -1},
      {"version 3 history on 19 bytes", [&] { return OSQ_DecodeInfoExIdly(kLayout3.data(), 19, 0, 0); }, 0},
      {"47 bytes loop", [&] { return OSQ_DecodeInfoExLoop(kLayout3.data(), 47, 0, 0, 0, 0, 0, 0, 0); }, -1},
      {"N 43 loop", [&] { return OSQ_DecodeInfoExLoop(with(kLayout3, {{3, 43}}).data(), 82, 0, 0, 0, 0, 0, 0, 0); },
       -1},
      {"layout 3 count 0 loop",
       [&] { return OSQ_DecodeInfoExLoop(l3_no_loop.data(), 82, 0, 0, 0, 0, 0, 0, 0); }, -2},
      {"layout 3 count 0 AINF at 0x18",
       [&] { return OSQ_DecodeInfoAinf(l3_ainf_at_18.data(), (s32)l3_ainf_at_18.size(), 0, 0, 0, 0); }, 0},
      {"layout 3 count 0 no AINF at 0x18",
       [&] { return OSQ_DecodeInfoAinf(l3_no_loop.data(), 82, 0, 0, 0, 0); }, -2},
      {"layout 3 AINF 59 bytes", [&] { return OSQ_DecodeInfoAinf(kLayout3.data(), 59, 0, 0, 0, 0); }, -1},
      {"layout 4 loop AINF 71 bytes", [&] { return OSQ_DecodeInfoAinf(l4_loop.data(), 71, 0, 0, 0, 0); }, -1},
      // The chunk behind the loop block ends at 0x58: 72 bytes do not hold it.
      {"layout 4 loop AINF 72 bytes", [&] { return OSQ_DecodeInfoAinf(l4_loop.data(), 72, 0, 0, 0, 0); }, -1},
      {"layout 4 loop AINF 88 bytes", [&] { return OSQ_DecodeInfoAinf(l4_loop.data(), 88, 0, 0, 0, 0); }, 0},
      {"layout 4 loop block", [&] { return OSQ_DecodeInfoExLoop(l4_loop.data(), 60, 0, 0, 0, 0, 0, 0, 0); }, 0},
      {"layout 4 loop 59 bytes", [&] { return OSQ_DecodeInfoExLoop(l4_loop.data(), 59, 0, 0, 0, 0, 0, 0, 0); }, -1},
      {"footer", [&] { return OSQ_DecodeFooter(Bytes{0x80, 0x01, 0x00, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}.data(), 16, 0); }, 0},
      {"footer 15 bytes", [&] { return OSQ_DecodeFooter(Bytes(16, 0x80).data(), 15, 0); }, -1},
      {"footer of a header", [&] { return OSQ_DecodeFooter(kLayout3.data(), 16, 0); }, -2},
  };
  for (const Row& r : rows) EXPECT_EQ(r.call(), r.expected) << r.name;

  s32 vol = 0;
  // The 7 stands at 0x38 + 24, so it is found only if the reader steps over the loop block.
  OSQ_DecodeInfoAinf(l4_loop.data(), 88, nullptr, nullptr, &vol, nullptr);
  EXPECT_EQ(vol, 7);
  // As in layout 4, the count is written even though the result is -2.
  s32 count = 9;
  OSQ_DecodeInfoExLoop(l3_no_loop.data(), 82, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(count, 0);
  // Version 5 reads its histories at 0x18 and takes its loop area at 0x14.
  s16 h1[2], h2[2];
  ASSERT_EQ(OSQ_DecodeInfoExIdly(v5.data(), (s32)v5.size(), h1, h2), 0);
  EXPECT_EQ(h1[0], 258);
  s32 insert = 0;
  // The same bytes hold -2 at 0x20, where version 4 has its insertion. Reading 0 here shows that
  // version 5 looked at 0x14.
  EXPECT_EQ(OSQ_DecodeInfoExLoop(v5.data(), (s32)v5.size(), &insert, &count, 0, 0, 0, 0, 0), -2);
  EXPECT_EQ(insert, 0) << "the reserved word at 0x14";
  EXPECT_EQ(count, 0);
}

// The code 0x80 0x00 stands at offset 1, which is odd and skipped, and at offset 4, which is
// reported. The lone 0x80 at the end is no match.
TEST(OsqHeader, ScanInfoCodeFindsEvenOffsetsOnly) {
  Bytes b = {0x00, 0x80, 0x00, 0x00, 0x80, 0x00, 0x80};
  s32 ofs = -1;
  EXPECT_EQ(OSQ_ScanInfoCode(b.data(), (s32)b.size(), &ofs), 0);
  EXPECT_EQ(ofs, 4);
  // Five bytes cut the code at offset 4 in half. The scan fails and sets the offset back to 0, so
  // a caller cannot use the old one.
  EXPECT_EQ(OSQ_ScanInfoCode(b.data(), 5, &ofs), -1);
  EXPECT_EQ(ofs, 0);
}

// This reader fills one record and also reads the play parameters behind the loop entries, which
// the single-field readers leave alone.
TEST(OsqHeader, DecodeHeaderReadsTheExtensionArea) {
  OSQ_HDRINFO rec{};
  s32 n = 0;
  ASSERT_EQ(OSQ_DecodeHeader(kLayout3.data(), (s32)kLayout3.size(), &n, &rec), 0);
  // The length output is N itself here, not N + 4 as OSQ_DecodeInfo gives it.
  EXPECT_EQ(n, 78);
  EXPECT_EQ(rec.nch, 2);
  EXPECT_EQ(rec.sfreq, 44100);
  EXPECT_EQ(rec.cutoff, 500);
  EXPECT_EQ(rec.nloop, 1);
  EXPECT_EQ(rec.loop.type, 2);
  EXPECT_EQ(rec.loop.start, 1024);
  EXPECT_EQ(rec.loop.end_ofs, 0x12345);
  // The play parameters follow the loop entry, where this header has its
  // "AINF" chunk: "AI" marks a volume of "NF", the zero bytes of the
  // chunk length leave their values 0.
  EXPECT_EQ(rec.prm[0].vol_present, 0x4149);
  EXPECT_EQ(rec.prm[0].vol, 0x4E46);
  EXPECT_EQ(rec.prm[0].drct, 0);
  EXPECT_EQ(rec.prm[0].fx1, 0);
  // After the volume each parameter is a presence byte and a value byte. The nonzero 'a' and 'c'
  // of the chunk's name make 'n' and 'h' count as values.
  EXPECT_EQ(rec.prm[0].fx2, 'n');
  EXPECT_EQ(rec.prm[0].pan, 'h');

  // An OWQ-style header: version 6, mono, no loop, one parameter entry.
  Bytes owq = cut(kLayout3, 20);
  // Byte 4 is the encoding type and byte 7 the channel count; the first 20 bytes are otherwise
  // those of layout 3.
  owq[4] = 5;
  owq[7] = 1;
  owq[0x12] = 6;
  // Four zero bytes are insertion 0 and loop count 0, so the parameter entry starts at 0x18.
  // 0xFFEC is -20, 0xD3 is -45 and 0xF8 is -8; the 3 follows a presence byte of 0 and must be
  // ignored.
  owq.insert(owq.end(), {0, 0, 0, 0, /*entry*/ 0, 1, 0xFF, 0xEC, 1, 90, 0, 3, 1, 0xD3, 1, 0xF8});
  owq.insert(owq.end(), {'(', 'c', ')', 'O', 'R', 'V'});
  owq[2] = 0;
  // 20 + 16 + 6 = 42 bytes give N = 38. The marker then starts at N - 2 = 36.
  owq[3] = (u8)(owq.size() - 4);
  OSQ_HDRINFO o{};
  ASSERT_EQ(OSQ_DecodeHeader(owq.data(), (s32)owq.size(), nullptr, &o), 0);
  EXPECT_EQ(o.nloop, 0);
  EXPECT_EQ(o.prm[0].vol, -20);
  EXPECT_EQ(o.prm[0].drct, 90);
  EXPECT_EQ(o.prm[0].fx1, 0) << "present byte 0";
  EXPECT_EQ(o.prm[0].fx2, -45);
  EXPECT_EQ(o.prm[0].pan, -8);
  OSQT_HDRINFO info{};
  ASSERT_EQ(OSQT_GetHdrInfo(owq.data(), (s32)owq.size(), &info), 0);
  // Kind 2 for this type 5, version 6 header; the layout 3 header gives kind 1 in the next test.
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.nch, 1);

  // The failures are told apart: -1 for fewer bytes than the magic and N need, -4 for another
  // magic, -2 for a header that is cut off or whose N is too small.
  EXPECT_EQ(OSQ_DecodeHeader(kLayout3.data(), 3, nullptr, &rec), -1);
  EXPECT_EQ(OSQ_DecodeHeader(with(kLayout3, {{1, 1}}).data(), 82, nullptr, &rec), -4);
  EXPECT_EQ(OSQ_DecodeHeader(kLayout3.data(), 81, &n, nullptr), 0) << "no record: the magic only";
  EXPECT_EQ(OSQ_DecodeHeader(kLayout3.data(), 81, nullptr, &rec), -2);
  EXPECT_EQ(OSQ_DecodeHeader(with(kLayout3, {{3, 21}}).data(), 82, nullptr, &rec), -2);
}

// Each failure returns -1, so only the reported text tells a null pointer, a foreign magic and a
// short buffer apart.
TEST(OsqHeader, GetHdrInfoReportsItsThreeFailures) {
  ErrCapture cap;
  OSQT_HDRINFO info{};
  ASSERT_EQ(OSQT_GetHdrInfo(kLayout3.data(), (s32)kLayout3.size(), &info), 0);
  EXPECT_EQ(info.kind, 1);
  EXPECT_EQ(info.sfreq, 44100);
  EXPECT_EQ(info.nch, 2);
  EXPECT_EQ(info.bits, 4);
  EXPECT_EQ(info.total, 65536);
  EXPECT_EQ(info.nloop, 1);
  EXPECT_EQ(info.loop_start, 1024);
  EXPECT_EQ(info.loop_end, 61440);
  EXPECT_EQ(cap.count(), 0u);

  // Kept to compare at the end: none of the failing calls may write to the caller's record.
  const OSQT_HDRINFO before = info;
  EXPECT_EQ(OSQT_GetHdrInfo(nullptr, 82, &info), -1);
  EXPECT_EQ(cap.last(), "E02041201: NULL pointer is passed.(OSQT_GetHdrInfo)");
  EXPECT_EQ(OSQT_GetHdrInfo(kLayout3.data(), 82, nullptr), -1);
  EXPECT_EQ(cap.last(), "E02041201: NULL pointer is passed.(OSQT_GetHdrInfo)");
  EXPECT_EQ(OSQT_GetHdrInfo(with(kLayout3, {{0, 0x81}}).data(), 82, &info), -1);
  EXPECT_EQ(cap.last(), "E02041201: Can not get header information.(OSQT_GetHdrInfo)");
  EXPECT_EQ(OSQT_GetHdrInfo(kLayout3.data(), 40, &info), -1);
  EXPECT_EQ(cap.last(), "E02041201: Buffer size is too short.(OSQT_GetHdrInfo)");
  EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

// The written form is fixed: 30 bytes of fields, zeros where a loop would be described, and the
// 6-byte marker. N comes out as 36 - 4 = 32.
TEST(OsqHeader, EncodeHeaderWritesThe36ByteForm) {
  OSQ_HDRINFO rec{};
  rec.enctype = 3;
  rec.blklen = 18;
  rec.bits = 4;
  rec.nch = 2;
  rec.sfreq = 22050;
  rec.total = 0x01020304;
  rec.cutoff = 500;
  rec.version = 3;
  rec.flags = 8;
  u8 buf[40];
  // A pattern other than zero shows both that the zero fields are really written and that bytes 36
  // to 39 are left alone.
  std::memset(buf, 0xEE, sizeof buf);
  s32 hdrlen = 0;
  // One byte less than the form needs is refused.
  EXPECT_EQ(OSQ_EncodeHeader(buf, 35, &hdrlen, &rec), -1);
  ASSERT_EQ(OSQ_EncodeHeader(buf, 40, &hdrlen, &rec), 0);
  EXPECT_EQ(hdrlen, 36);
  const Bytes expected = {0x80, 0x00, 0x00, 0x20, 0x03, 0x12, 0x04, 0x02, 0x00, 0x00, 0x56, 0x22,
                          0x01, 0x02, 0x03, 0x04, 0x01, 0xF4, 0x03, 0x08, 0,    0,    0,    0,
                          0,    0,    0,    0,    0,    0,    '(',  'c',  ')',  'O',  'R',  'V',
                          0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(Bytes(buf, buf + 40), expected);

  u8 w[4];
  OSQHDR_WriteBeLong(w, 0x11223344);
  EXPECT_EQ(Bytes(w, w + 4), (Bytes{0x11, 0x22, 0x33, 0x44}));
  OSQHDR_WriteLeLong(w, 0x11223344);
  EXPECT_EQ(Bytes(w, w + 4), (Bytes{0x44, 0x33, 0x22, 0x11}));
  OSQHDR_WriteBeShort(w, 0xABCD);
  OSQHDR_WriteLeShort(w + 2, 0xABCD);
  EXPECT_EQ(Bytes(w, w + 4), (Bytes{0xAB, 0xCD, 0xCD, 0xAB}));
  // The result plus the third argument is a multiple of the fourth: 1948 + 100 = 2048, and 4096 +
  // 0 = 2 x 2048.
  EXPECT_EQ(OSQ_CalcHdrInfoLen(0, 32, 100, 2048), 2048u - 100u);
  EXPECT_EQ(OSQ_CalcHdrInfoLen(1, 2000, 0, 2048), 4096u);
}

}  // namespace

}  // namespace osq_hdr_test
