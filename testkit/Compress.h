// Drive the compressing stream adapters the way their users do, for the
// tests, fuzz targets and benchmarks.
#pragma once

#include <vector>

#include "base/reflection/MemoryStream.h"

namespace vrtest {

// Compresses `size` bytes through a new Adapter into `sink`, a memory stream
// in write mode, given in pieces of `piece` bytes; the adapter's deletion ends
// the coded data.
template <class Adapter>
void compress(palvoren::MemoryStream& sink, const unsigned char* data, size_t size, size_t piece) {
  Adapter a;
  a.initialize(palvoren::Stream::MODE_NONE);
  a.attach(&sink, false);
  a.initializeWrite();
  for (size_t i = 0; i < size; i += piece) a.write(data + i, static_cast<u32>(size - i < piece ? size - i : piece));
}

// Expands `source` (a stream in read mode) through a new Adapter by reads of
// `chunk` bytes until one comes up short, as the adapters' users do, or until
// `limit` bytes are in. Returns the bytes; `endedWell` tells whether, after a
// short read, the adapter answered terminated and delivered nothing more.
template <class Adapter>
std::vector<unsigned char> expand(palvoren::Stream& source, u32 chunk, size_t limit, bool& endedWell) {
  Adapter a;
  a.initialize(palvoren::Stream::MODE_NONE);
  a.attach(&source, false);
  a.initializeRead();
  std::vector<unsigned char> out;
  std::vector<unsigned char> buffer(chunk);
  endedWell = true;
  while (out.size() < limit) {
    u32 got = a.read(buffer.data(), chunk);
    out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    if (got < chunk) {
      endedWell = a.isTerminated() && a.read(buffer.data(), 1) == 0;
      break;
    }
  }
  return out;
}

// The whole compressed stream of `data`, written through a new Adapter in
// pieces of `piece` bytes.
template <class Adapter>
std::vector<unsigned char> compressed(const std::vector<unsigned char>& data, size_t piece = 4096) {
  palvoren::MemoryStream sink;
  sink.initializeWriteBuffer(0);
  compress<Adapter>(sink, data.data(), data.size(), piece == 0 ? 1 : piece);
  return std::vector<unsigned char>(sink.getWriteData(), sink.getWriteData() + sink.getWriteSize());
}

}  // namespace vrtest
