/*
 * Checks the LZW and LZSS stream adapters against CompressedStreamPlain, which codes the same
 * formats on whole buffers and without the four-byte header. Tests shared by both codecs loop over
 * kCodecs: data goes through an adapter, the coded bytes are compared with the plain coder's, and
 * the result is expanded again from memory, through an indirect stream or from a file. Hand-made
 * LZW streams from lzwStream pin down code widths and corrupt codes, and expandDirect drives the
 * direct expander. For reading, an adapter is both prepared before its stream is attached and
 * attached before it is prepared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <unistd.h>

#include "base/reflection/CompressedStreamPlain.h"
#include "base/reflection/FileStream.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "testkit/Compress.h"
#include "testkit/Payloads.h"

namespace compressed_stream_test {

using palvoren::CompressedStreamPlain;
using palvoren::FileStream;
using palvoren::MemoryStream;
using palvoren::Stream;
using palvoren::StreamAdapterLZSS;
using palvoren::StreamAdapterLZW;
using vrtest::Bytes;

namespace {

// A memory stream of another type: the adapters read it through read(), one
// code or token at a time, instead of from its buffer.
class IndirectMemoryStream : public MemoryStream {};

// Takes at most `room` bytes in all.
class SmallSink : public MemoryStream {
 public:
  // Opens the write buffer at once, so the sink can be attached without further setup. The header
  // of a compressed stream uses up room like other bytes.
  explicit SmallSink(u32 room) : room(room) { initializeWriteBuffer(0); }
  u32 _write(const unsigned char* data, u32 len) override {
    // Clipping to the room left keeps the subtraction below from wrapping around. Once room is 0
    // the sink takes nothing more, and the short count tells the writer so.
    u32 n = std::min(len, room);
    room -= n;
    return MemoryStream::_write(data, n);
  }

 private:
  u32 room;
};

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
// Copies the bytes, so a result kept from here stays as it was when the stream is written to
// again.
Bytes written(const MemoryStream& m) { return Bytes(m.getWriteData(), m.getWriteData() + m.getWriteSize()); }
// The input must hold at least the four header bytes; what is left is the form the plain coders
// work on.
Bytes withoutHeader(const Bytes& coded) { return Bytes(coded.begin() + 4, coded.end()); }

// Compresses `data` into a whole compressed stream, written in pieces of
// `piece` bytes.
template <class Adapter>
Bytes compress(const Bytes& data, size_t piece) {
  return vrtest::compressed<Adapter>(data, piece);
}

// Expands a whole compressed stream by reads of `chunk` bytes until one comes
// up short.
template <class Adapter, class Source = MemoryStream>
Bytes expand(const Bytes& coded, u32 chunk) {
  Source source;
  source.initializeReadBuffer(coded.data(), static_cast<u32>(coded.size()));
  bool endedWell = false;
  // The size limit is the largest size_t, so in practice only the end of the data stops the reads.
  // Ending well is expected even of streams with a bad header or corrupt codes, which the tests
  // also pass through here.
  Bytes out = vrtest::expand<Adapter>(source, chunk, ~size_t{0}, endedWell);
  EXPECT_TRUE(endedWell);
  return out;
}

// Runs one plain coder over a whole buffer. The plain coders neither write nor expect a header, so
// callers strip it from adapter output first.
Bytes plainOf(void (*coder)(const unsigned char*, u32, CompressedStreamPlain::Bytes&), const Bytes& in) {
  CompressedStreamPlain::Bytes out;
  coder(in.data(), static_cast<u32>(in.size()), out);
  return Bytes(out.data(), out.data() + out.getSize());
}

// One codec as a row of functions with equal signatures, so that a test body can be written once
// and run for both. The two expand functions differ in the type of the source stream, which
// decides whether the adapter reads from the buffer or through read().
struct Codec {
  const char* name;
  Bytes (*compress)(const Bytes&, size_t);
  Bytes (*expand)(const Bytes&, u32);
  Bytes (*expandIndirect)(const Bytes&, u32);
  void (*plainCompress)(const unsigned char*, u32, CompressedStreamPlain::Bytes&);
  void (*plainExpand)(const unsigned char*, u32, CompressedStreamPlain::Bytes&);
};

const Codec kCodecs[] = {
    {"LZW", compress<StreamAdapterLZW>, expand<StreamAdapterLZW>, expand<StreamAdapterLZW, IndirectMemoryStream>,
     CompressedStreamPlain::compressLZW,
     [](const unsigned char* c, u32 n, CompressedStreamPlain::Bytes& o) { CompressedStreamPlain::expandLZW(c, n, o); }},
    {"LZSS", compress<StreamAdapterLZSS>, expand<StreamAdapterLZSS>,
     expand<StreamAdapterLZSS, IndirectMemoryStream>, CompressedStreamPlain::compressLZSS,
     [](const unsigned char* c, u32 n, CompressedStreamPlain::Bytes& o) { CompressedStreamPlain::expandLZSS(c, n, o); }},
};
// These must stay references into kCodecs: tests tell the codecs apart by comparing addresses with
// &kLZW, which a copy would never match.
const Codec& kLZW = kCodecs[0];
const Codec& kLZSS = kCodecs[1];

// Expands the coded data of a whole LZW stream with the direct expander into a
// destination of `capacity` bytes, `slice` bytes a call.
Bytes expandDirect(const Bytes& stream, u32 capacity, u32 slice) {
  Bytes out(capacity);
  palvoren::LZWDirectExpander expander;
  // The direct expander takes coded data without a header, so the stream must hold at least four
  // bytes and the first four are skipped.
  expander.start(stream.data() + 4, static_cast<u32>(stream.size() - 4), out.data(), capacity);
  u32 made = 0;
  while (!expander.finished()) {
    // The argument is the total size wanted so far, not the size of the next slice: with 7 bytes
    // made and a slice of 7, it asks for 14.
    u32 now = expander.expand(made + slice);
    // A corrupt or cut stream may stop growing before the expander reports that it is finished;
    // without this check the loop would not end.
    if (now == made) break;
    made = now;
  }
  out.resize(made);
  return out;
}

// Codes of the given widths, most significant bit first, zero-padded.
Bytes lzwStream(const std::vector<std::pair<u32, int>>& codes) {
  Bytes b{0x50, 0x53, 0x02, 0x00};
  u64 bits = 0;
  int held = 0;
  for (auto [code, width] : codes) {
    // Older bits move up and the new code fills the low end, so a code must fit its width or it
    // would spoil the bits before it. For 'E' (69) in 9 bits, held is 9: the loop emits 69 >> 1 =
    // 0x22 and keeps one bit, and the padding step below emits that bit as 0x80.
    bits = bits << width | code;
    held += width;
    while (held >= 8) {
      held -= 8;
      // The cast keeps the low 8 bits; bits already emitted are still above them in the
      // accumulator and are dropped here.
      b.push_back(static_cast<unsigned char>(bits >> held));
    }
  }
  if (held > 0) b.push_back(static_cast<unsigned char>(bits << (8 - held)));
  return b;
}

// The width of the k-th code (from 1) of an LZW stream.
int lzwWidth(size_t k) {
  // The dictionary starts over after 3840 codes, the sum of 256, 512, 1024 and 2048 codes at 9,
  // 10, 11 and 12 bits. Code 3840 gives 3839 + 1 = 3840 and 12 bits; code 3841 gives 0 + 1 = 1 and
  // is back at 9 bits.
  size_t inPeriod = (k - 1) % 3840 + 1;
  return inPeriod <= 256 ? 9 : inPeriod <= 768 ? 10 : inPeriod <= 1792 ? 11 : 12;
}

// Fixed bytes hold the format itself in place: a change made alike to an adapter and its plain
// twin would pass the comparisons between them but fail here. Empty data still yields the four
// header bytes.
TEST(CompressedStream, KnownVectorsBothWays) {
  struct Case {
    const Codec& codec;
    const char* text;
    Bytes coded;
  } cases[] = {
      {kLZW, "EFEFEFE", {0x50, 0x53, 0x02, 0x00, 0x22, 0x91, 0xA0, 0x10, 0x20}},
      {kLZW, "E", {0x50, 0x53, 0x02, 0x00, 0x22, 0x80}},
      {kLZW, "", {0x50, 0x53, 0x02, 0x00}},
      {kLZSS, "EFEFEFE", {0x50, 0x53, 0x01, 0x00, 0x03, 0x45, 0x46, 0xEE, 0xF2}},
      {kLZSS, "E", {0x50, 0x53, 0x01, 0x00, 0x01, 0x45}},
      {kLZSS, "", {0x50, 0x53, 0x01, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.codec.name) + " \"" + c.text + "\"");
    Bytes data = bytesOf(c.text);
    EXPECT_EQ(c.codec.compress(data, 64), c.coded);
    EXPECT_EQ(c.codec.expand(c.coded, 64), data);
    EXPECT_EQ(plainOf(c.codec.plainCompress, data), withoutHeader(c.coded));
    EXPECT_EQ(plainOf(c.codec.plainExpand, withoutHeader(c.coded)), data);
  }
}

// The third header byte names the method and has to suit the adapter, 2 for LZW and 1 for LZSS. A
// refused header yields no data, while an accepted one yields the single byte "E".
TEST(CompressedStream, BadHeadersFailTheAdapter) {
  struct Case {
    const Codec& codec;
    Bytes stream;
    bool accepted;
  } cases[] = {
      {kLZW, {0x50, 0x53, 0x01, 0x00, 0x22, 0x80}, false},  // the LZSS method
      {kLZSS, {0x50, 0x53, 0x02, 0x00, 0x01, 0x45}, false},  // the LZW method
      {kLZW, {0x50, 0x54, 0x02, 0x00, 0x22, 0x80}, false},
      {kLZW, {0x50, 0x53, 0x02}, false},  // short
      {kLZSS, {}, false},
      {kLZW, {0x50, 0x53, 0x02, 0x7F, 0x22, 0x80}, true},  // the fourth byte is not examined
      {kLZSS, {0x50, 0x53, 0x01, 0xFF, 0x01, 0x45}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec.name);
    EXPECT_EQ(c.codec.expand(c.stream, 16), c.accepted ? bytesOf("E") : Bytes{});
  }

  // The LZW adapter is given the header of an LZSS stream. It must report itself terminated as
  // well as failed, so that a loop reading until the end stops.
  MemoryStream source;
  source.initializeReadBuffer(cases[0].stream.data(), static_cast<u32>(cases[0].stream.size()));
  StreamAdapterLZW lzw;
  lzw.initializeRead();
  lzw.attach(&source, false);
  EXPECT_TRUE(lzw.isFailed());
  EXPECT_FALSE(lzw.isAvailable());
  EXPECT_TRUE(lzw.isTerminated());

  // No stream, or one that is not open.
  StreamAdapterLZSS none;
  none.attach(nullptr, false);
  EXPECT_TRUE(none.isFailed());
  // This stream was never initialized for reading or writing, so attaching it fails the adapter,
  // and both directions then move 0 bytes.
  MemoryStream closed;
  StreamAdapterLZW notReady;
  notReady.attach(&closed, false);
  EXPECT_TRUE(notReady.isFailed());
  unsigned char byte = 'E';
  EXPECT_EQ(notReady.write(&byte, 1), 0u);
  EXPECT_EQ(notReady.read(&byte, 1), 0u);
}

// Random bytes, a long run of zeros and the same random bytes again: the
// second time, LZW strings made the first time are far back in the output.
Bytes farApart() {
  Bytes b = vrtest::random(1000, 7);
  b.resize(b.size() + 300000, 0);
  b.insert(b.end(), b.begin(), b.begin() + 1000);
  return b;
}

TEST(CompressedStream, RoundTripsMatchThePlainTwins) {
  const Bytes inputs[] = {
      farApart(),
      vrtest::text(300000, 1),       vrtest::random(40000, 2), Bytes(200000, 0),
      vrtest::mesh(250000),          vrtest::repetitive(600000, 3),
      bytesOf("abababababababababababab"),  // shorter than the LZSS look-ahead
  };
  for (const Codec& codec : kCodecs) {
    for (const Bytes& data : inputs) {
      SCOPED_TRACE(std::string(codec.name) + " " + std::to_string(data.size()));
      // The piece and read size of 1 << 20 is 1048576 bytes, more than the largest input, so these
      // calls pass the data in one go. The indirect expansion reads 4096 bytes at a time and so
      // has to carry its state across calls.
      Bytes coded = codec.compress(data, 1 << 20);
      EXPECT_EQ(withoutHeader(coded), plainOf(codec.plainCompress, data));
      EXPECT_EQ(codec.expand(coded, 1 << 20), data);
      EXPECT_EQ(plainOf(codec.plainExpand, withoutHeader(coded)), data);
      EXPECT_EQ(codec.expandIndirect(coded, 4096), data);
    }
  }
}

TEST(CompressedStream, PiecesAndReadSizesDoNotChangeTheBytes) {
  Bytes data = vrtest::text(20000, 4);
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    Bytes whole = codec.compress(data, data.size());
    // The pieces split the input at points that have nothing to do with codes or tokens; a piece
    // of 1 makes the coder keep a growing match across every call.
    for (size_t piece : {size_t{1}, size_t{5}, size_t{4099}}) EXPECT_EQ(codec.compress(data, piece), whole);
    for (u32 chunk : {1u, 3u, 17u, 5000u}) {
      EXPECT_EQ(codec.expand(whole, chunk), data);
      EXPECT_EQ(codec.expandIndirect(whole, chunk), data);
    }
  }
}

TEST(LZW, CodeWidthsFollowTheDictionaryPeriods) {
  // One single-byte code per byte, so the k-th code is the k-th byte.
  Bytes data = vrtest::distinctPairs(3 * 3840 + 300);
  // Three full periods and 300 bytes more: the fourth period passes its 256th code, so the return
  // to 9 bits and the next step to 10 are both covered.
  Bytes coded = kLZW.compress(data, data.size());
  std::vector<std::pair<u32, int>> codes;
  for (size_t k = 1; k <= data.size(); ++k) codes.push_back({data[k - 1], lzwWidth(k)});
  EXPECT_EQ(coded, lzwStream(codes));
  EXPECT_EQ(lzwWidth(256), 9);
  EXPECT_EQ(lzwWidth(257), 10);
  EXPECT_EQ(lzwWidth(769), 11);
  EXPECT_EQ(lzwWidth(1793), 12);
  EXPECT_EQ(lzwWidth(3841), 9);
  EXPECT_EQ(kLZW.expand(coded, 1), data);
}

TEST(LZW, CorruptCodesStopTheExpansionForGood) {
  Bytes period = vrtest::distinctPairs(3840);
  std::vector<std::pair<u32, int>> fullPeriod;
  for (size_t k = 1; k <= period.size(); ++k) fullPeriod.push_back({period[k - 1], lzwWidth(k)});
  // Puts one chosen code at the start of the second period, where the width is 9 again, and an 'x'
  // behind it to show whether expansion went on. It works on a copy of fullPeriod, so the calls do
  // not add to one another.
  auto then = [&](u32 code) {
    auto codes = fullPeriod;
    codes.push_back({code, 9});
    codes.push_back({'x', 9});
    return codes;
  };
  Bytes afterPeriod = period;
  afterPeriod.push_back('Q');
  afterPeriod.push_back('x');
  // After the single code 'E' the next free code is 256, so 257 has no meaning yet and the 'F'
  // behind it must not come out. At the start of a period the dictionary is empty, so 256 is
  // refused there too. The 'Q' case has the same shape with a valid code, showing that the period
  // boundary itself does not stop the expansion.
  struct Case {
    const char* what;
    Bytes stream;
    Bytes delivered;
  } cases[] = {
      {"code above the next code", lzwStream({{'E', 9}, {257, 9}, {'F', 9}}), bytesOf("E")},
      {"first code not a byte", lzwStream({{256, 9}, {'F', 9}}), {}},
      {"first code of a period not a byte", lzwStream(then(256)), period},
      {"a byte after the period", lzwStream(then('Q')), afterPeriod},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(kLZW.expand(c.stream, 1), c.delivered);
    EXPECT_EQ(kLZW.expand(c.stream, 100000), c.delivered);
    EXPECT_EQ(kLZW.expandIndirect(c.stream, 7), c.delivered);
    EXPECT_EQ(plainOf(kLZW.plainExpand, withoutHeader(c.stream)), c.delivered);
  }

  // Later reads deliver nothing, though coded bytes are left.
  Bytes bad = cases[0].stream;
  MemoryStream source;
  source.initializeReadBuffer(bad.data(), static_cast<u32>(bad.size()));
  StreamAdapterLZW a;
  a.initializeRead();
  a.attach(&source, false);
  unsigned char out[8];
  // Only 'E' comes out of the 8 bytes asked for. The three 9-bit codes fill 27 bits, or four
  // bytes, and the first two codes end in the third, so a coded byte is left that the next read
  // must not use.
  EXPECT_EQ(a.read(out, 8), 1u);
  EXPECT_TRUE(a.isTerminated());
  EXPECT_EQ(a.read(out, 8), 0u);
}

// The direct expander gives the plain twin's bytes, cut at its destination's
// size, whatever the slices it is asked for.
TEST(LZW, DirectExpansionMatchesThePlainTwin) {
  const Bytes inputs[] = {
      vrtest::text(300000, 1), vrtest::random(40000, 2), Bytes(200000, 0), vrtest::mesh(250000),
      vrtest::repetitive(600000, 3), vrtest::distinctPairs(3 * 3840 + 300), bytesOf("E"),
  };
  std::vector<Bytes> streams;
  for (const Bytes& data : inputs) streams.push_back(kLZW.compress(data, data.size()));
  streams.push_back(lzwStream({{'E', 9}, {257, 9}, {'F', 9}}));
  streams.push_back(lzwStream({{256, 9}, {'F', 9}}));
  Bytes text = streams[0];
  // Cuts the text stream after 997 coded bytes, the 1001 less the header.
  streams.push_back(Bytes(text.begin(), text.begin() + 1001));
  for (const Bytes& stream : streams) {
    const Bytes expected = plainOf(kLZW.plainExpand, withoutHeader(stream));
    const u32 size = static_cast<u32>(expected.size());
    SCOPED_TRACE(std::to_string(stream.size()) + " coded, " + std::to_string(size) + " expanded");
    // The capacities are exact, too large, half, just short of the end, and a single byte. The
    // test for size > 3 keeps size - 3 from wrapping around on the tiny streams.
    for (u32 capacity : {size, size + 100, size / 2, size > 3 ? size - 3 : 0u, 1u}) {
      Bytes want(expected.begin(), expected.begin() + std::min(capacity, size));
      // The first slice is larger than any expansion here and so asks for everything in one call;
      // 7 and 4099 make the expander stop and resume at uneven places.
      for (u32 slice : {1u << 30, 7u, 4099u}) {
        EXPECT_EQ(expandDirect(stream, capacity, slice), want) << capacity << " by " << slice;
      }
    }
  }
}

TEST(CompressedStream, TruncatedDataGivesAPrefix) {
  Bytes data = vrtest::text(3000, 5);
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    Bytes coded = codec.compress(data, data.size());
    // The cuts start at 4 because a shorter stream would fail on its header; the first cut
    // therefore has a whole header and no data.
    for (size_t cut = 4; cut < coded.size(); cut += 7) {
      Bytes part(coded.begin(), coded.begin() + static_cast<long>(cut));
      Bytes got = codec.expand(part, 64);
      // This has to be a fatal check: std::equal below walks data for the length of got and would
      // run past its end if got were longer.
      ASSERT_LE(got.size(), data.size());
      EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin())) << cut;
      EXPECT_EQ(codec.expandIndirect(part, 64), got);
    }
  }
}

// Reading takes from the wrapped stream only what the next code or token needs.
TEST(CompressedStream, WrappedStreamPositionAfterEachByte) {
  struct Case {
    const Codec& codec;
    std::vector<u32> positions;  // after the 1st, 2nd ... 7th byte of EFEFEFE
  } cases[] = {
      {kLZW, {6, 7, 8, 8, 9, 9, 9}},
      {kLZSS, {6, 7, 9, 9, 9, 9, 9}},
  };
  // The LZW header and k codes of 9 bits take 4 bytes plus 9k bits rounded up, so four codes end
  // at 6, 7, 8 and 9. The third code delivers two bytes and the fourth three, which is why
  // positions repeat. For LZSS the first read also takes the flag byte, and the last five bytes
  // come from one match of two coded bytes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codec.name);
    Bytes coded = c.codec.compress(bytesOf("EFEFEFE"), 7);
    MemoryStream source;
    source.initializeReadBuffer(coded.data(), static_cast<u32>(coded.size()));
    StreamAdapterLZW lzw;
    StreamAdapterLZSS lzss;
    // Both adapters are prepared but only the chosen one is attached. The cast gives the two sides
    // of the conditional a common type.
    palvoren::StreamAdapter* a = &c.codec == &kLZW ? static_cast<palvoren::StreamAdapter*>(&lzw) : &lzss;
    lzw.initializeRead();
    lzss.initializeRead();
    a->attach(&source, false);
    for (u32 expected : c.positions) {
      unsigned char byte;
      // Termination depends on the bytes still to deliver, not on the source: from the fifth byte
      // on, the source is already read to its end, yet the adapter is not terminated until the
      // seventh is out.
      EXPECT_FALSE(a->isTerminated());
      EXPECT_EQ(a->read(&byte, 1), 1u);
      EXPECT_EQ(source.getReadPosition(), expected);
    }
    EXPECT_TRUE(a->isTerminated());
  }
}

TEST(CompressedStream, WriteResultsShortSinksAndTheEnd) {
  Bytes data = vrtest::text(100000, 6);
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    const bool lzw = &codec == &kLZW;
    StreamAdapterLZW lzwAdapter;
    StreamAdapterLZSS lzssAdapter;
    palvoren::StreamAdapter& a = lzw ? static_cast<palvoren::StreamAdapter&>(lzwAdapter) : lzssAdapter;

    // A write returns the coded bytes the wrapped stream took during it.
    MemoryStream sink;
    sink.initializeWriteBuffer(0);
    a.attach(&sink, false);
    lzw ? lzwAdapter.initializeWrite() : lzssAdapter.initializeWrite();
    u32 took = a.write(data.data(), static_cast<u32>(data.size()));
    // The four header bytes are in the sink but are not counted in the result of write.
    EXPECT_EQ(took, sink.getWriteSize() - 4);
    a.flush();
    // flush writes out what the coder still held back, so only now is the stream complete and
    // comparable with the plain twin.
    Bytes ended = written(sink);
    EXPECT_EQ(withoutHeader(ended), plainOf(codec.plainCompress, data));
    // The data is ended: nothing more is coded, a second flush adds nothing.
    EXPECT_EQ(a.write(data.data(), 10), 0u);
    a.flush();
    EXPECT_EQ(written(sink), ended);

    // A sink that stops taking bytes fails the adapter.
    SmallSink small(1000);
    // The same adapter is used again after its data was ended; attaching a new stream and calling
    // initializeWrite starts a fresh one.
    a.attach(&small, false);
    lzw ? lzwAdapter.initializeWrite() : lzssAdapter.initializeWrite();
    EXPECT_TRUE(a.isAvailable());
    // Of the 1000 bytes the sink takes, the header uses 4, which leaves 996 for coded data.
    EXPECT_EQ(a.write(data.data(), static_cast<u32>(data.size())), 996u);
    EXPECT_TRUE(a.isFailed());
    EXPECT_EQ(a.write(data.data(), 10), 0u);
    // small is declared after the adapters and so is destroyed before them; detaching it here
    // keeps the adapter from outliving a stream it still points to.
    a.attach(nullptr, false);
  }
}

TEST(CompressedStream, FileRoundTripAndCreationOrders) {
  // The process id in the name keeps test processes that run at the same time from sharing a file.
  const std::string path = testing::TempDir() + "compressed_stream_" + std::to_string(getpid());
  Bytes data = vrtest::mesh(70000);
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    const bool lzw = &codec == &kLZW;
    {
      // As the serializer does: the adapter owns a file stream.
      auto* file = new FileStream;
      ASSERT_TRUE(file->open(path.c_str(), Stream::MODE_WRITE));
      StreamAdapterLZW lzwAdapter;
      StreamAdapterLZSS lzssAdapter;
      palvoren::StreamAdapter& a = lzw ? static_cast<palvoren::StreamAdapter&>(lzwAdapter) : lzssAdapter;
      lzw ? lzwAdapter.initialize(Stream::MODE_NONE) : lzssAdapter.initialize(Stream::MODE_NONE);
      a.attach(file, true);
      lzw ? lzwAdapter.initializeWrite() : lzssAdapter.initializeWrite();
      // Each write passes a full 1000 bytes, so the size of data must be a multiple of 1000. No
      // flush follows: the end of the block destroys the adapter, which has to finish the data and
      // close its file before the next block opens it.
      for (size_t i = 0; i < data.size(); i += 1000) a.write(data.data() + i, 1000);
    }
    {
      auto* file = new FileStream;
      ASSERT_TRUE(file->open(path.c_str(), Stream::MODE_READ));
      StreamAdapterLZW lzwAdapter;
      StreamAdapterLZSS lzssAdapter;
      palvoren::StreamAdapter& a = lzw ? static_cast<palvoren::StreamAdapter&>(lzwAdapter) : lzssAdapter;
      // As the file library's decoder does: prepared before the attach.
      lzw ? lzwAdapter.initializeRead() : lzssAdapter.initializeRead();
      a.attach(file, true);
      // Ten spare bytes make the single read come up short, which proves that the file holds
      // nothing beyond the data.
      Bytes out(data.size() + 10);
      EXPECT_EQ(a.read(out.data(), static_cast<u32>(out.size())), data.size());
      out.resize(data.size());
      EXPECT_EQ(out, data);
      EXPECT_TRUE(a.isTerminated());
    }
  }
  std::remove(path.c_str());
}

// A file is read ahead in blocks: every cut of the coded data, corrupt codes
// and reads of any size still give the plain twin's bytes, the adapter is not
// terminated while read-ahead bytes wait, and a new file drops them.
TEST(CompressedStream, FileReadAheadGivesThePlainTwinsBytes) {
  const std::string path = testing::TempDir() + "compressed_read_ahead_" + std::to_string(getpid());
  auto save = [&](const Bytes& b) {
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal check is allowed here because the lambda returns nothing. It leaves only the lambda,
    // so the calling test carries on.
    ASSERT_NE(f, nullptr);
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
  };
  auto fromFile = [&](const Codec& codec, u32 chunk) {
    FileStream file;
    EXPECT_TRUE(file.open(path.c_str(), Stream::MODE_READ));
    bool endedWell = false;
    Bytes out = &codec == &kLZW ? vrtest::expand<StreamAdapterLZW>(file, chunk, ~size_t{0}, endedWell)
                                : vrtest::expand<StreamAdapterLZSS>(file, chunk, ~size_t{0}, endedWell);
    EXPECT_TRUE(endedWell);
    return out;
  };
  const Bytes inputs[] = {vrtest::random(200000, 7), vrtest::mesh(150000), vrtest::distinctPairs(3 * 3840 + 300)};
  for (const Codec& codec : kCodecs) {
    SCOPED_TRACE(codec.name);
    std::vector<Bytes> streams;
    for (const Bytes& data : inputs) streams.push_back(codec.compress(data, data.size()));
    // Cut inside the second block of the read-ahead, and in its first bytes.
    streams.push_back(Bytes(streams[0].begin(), streams[0].begin() + 70001));
    // Nine bytes are the header and five coded bytes, so the data ends almost as soon as it
    // starts.
    streams.push_back(Bytes(streams[1].begin(), streams[1].begin() + 9));
    if (&codec == &kLZW) streams.push_back(lzwStream({{'E', 9}, {257, 9}, {'F', 9}}));
    for (const Bytes& stream : streams) {
      save(stream);
      const Bytes expected = plainOf(codec.plainExpand, withoutHeader(stream));
      for (u32 chunk : {1u, 4099u, 1u << 20}) EXPECT_EQ(fromFile(codec, chunk), expected) << stream.size() << " by " << chunk;
    }
  }

  // Two files through one adapter: the second file's bytes, none of the first's.
  const std::string second = path + "_second";
  const Bytes one = vrtest::text(100000, 8), two = vrtest::text(50000, 9);
  save(kLZW.compress(two, two.size()));
  // save writes to path alone, so the second file has to be moved away before the first is saved.
  std::rename(path.c_str(), second.c_str());
  save(kLZW.compress(one, one.size()));
  StreamAdapterLZW a;
  auto* first = new FileStream;
  ASSERT_TRUE(first->open(path.c_str(), Stream::MODE_READ));
  a.initializeRead();
  a.attach(first, true);
  Bytes out(10);
  // Reading only ten bytes leaves most of the first file undelivered, part of it already read
  // ahead, when the next file is attached.
  EXPECT_EQ(a.read(out.data(), 10), 10u);
  EXPECT_FALSE(a.isTerminated());
  auto* next = new FileStream;
  ASSERT_TRUE(next->open(second.c_str(), Stream::MODE_READ));
  a.attach(next, true);
  // Prepared after the attach this time, the reverse of the order used for the first file; neither
  // order may keep bytes of the old file or lose the start of the new one.
  a.initializeRead();
  out.assign(two.size() + 1, 0);
  // One byte more than the expected size is asked for, so leftovers of the first file would show
  // as a longer result.
  EXPECT_EQ(a.read(out.data(), static_cast<u32>(out.size())), two.size());
  out.resize(two.size());
  EXPECT_EQ(out, two);
  EXPECT_TRUE(a.isTerminated());
  std::remove(path.c_str());
  std::remove(second.c_str());
}

}  // namespace

}  // namespace compressed_stream_test
