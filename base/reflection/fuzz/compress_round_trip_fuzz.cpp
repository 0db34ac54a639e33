// Any bytes, compressed by either adapter in pieces of a size the input picks,
// must give the plain twin's coded bytes and expand back to themselves.
#include <cstring>
#include <vector>

#include "base/reflection/CompressedStreamPlain.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZSS.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "testkit/Compress.h"

namespace {

using palvoren::CompressedStreamPlain;
using palvoren::MemoryStream;

// The same piece size serves for compressing and expanding, while the plain function always gets
// the data whole. A difference between the two coded forms therefore also shows a dependence on
// where the pieces were cut.
template <class Adapter>
void roundTrip(const unsigned char* data, u32 size, u32 piece,
               void (*plain)(const unsigned char*, u32, CompressedStreamPlain::Bytes&)) {
  MemoryStream sink;
  sink.initializeWriteBuffer(0);
  vrtest::compress<Adapter>(sink, data, size, piece);
  CompressedStreamPlain::Bytes expected;
  plain(data, size, expected);
  // The adapter writes a 4-byte header that the plain function does not, so sizes differ by 4 and
  // the comparison starts behind it. Empty results skip memcmp, whose pointers must be valid even
  // for a length of zero.
  if (sink.getWriteSize() != expected.getSize() + 4 ||
      (expected.getSize() != 0 && std::memcmp(sink.getWriteData() + 4, expected.data(), expected.getSize()) != 0)) {
    __builtin_trap();
  }

  MemoryStream source;
  source.initializeReadBuffer(sink.getWriteData(), sink.getWriteSize());
  bool endedWell = false;
  std::vector<unsigned char> out = vrtest::expand<Adapter>(source, piece, ~size_t{0}, endedWell);
  if (!endedWell || out.size() != size || (size != 0 && std::memcmp(out.data(), data, size) != 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  if (size < 1) return 0;
  const unsigned char control = data[0];
  // Bit 0 of the control byte picks the coder and the upper seven bits the piece size, from 1 to 1
  // + 127 * 97 = 12320, never 0. A control byte of 7 means LZW in pieces of 1 + 3 * 97 = 292
  // bytes.
  const u32 piece = 1u + (control >> 1) * 97u;
  if (control & 1) {
    roundTrip<palvoren::StreamAdapterLZW>(data + 1, static_cast<u32>(size - 1), piece, CompressedStreamPlain::compressLZW);
  } else {
    roundTrip<palvoren::StreamAdapterLZSS>(data + 1, static_cast<u32>(size - 1), piece,
                                           CompressedStreamPlain::compressLZSS);
  }
  return 0;
}
