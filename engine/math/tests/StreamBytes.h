// Helpers of the math tests: the bytes an operator wrote, and a value read
// back from bytes.
#pragma once

#include <cstring>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/PrimitiveOperator.h"

namespace mathtest {

using Bytes = std::vector<unsigned char>;

inline Bytes imageOf(const palvoren::PrimitiveOperator& op) {
  return Bytes(op.getBuffer().data(), op.getBuffer().data() + op.getBuffer().getSize());
}

// Reads one T from the bytes with a fresh operator of type Op. The value
// starts as a filler pattern, so members the read leaves alone show.
template <typename Op, typename T>
T readBack(const Bytes& image, bool* shortRead = nullptr) {
  palvoren::MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  Op op;
  op.setStream(&m);
  T v;
  std::memset(&v, 0xEE, sizeof v);
  op >> v;
  if (shortRead != nullptr) *shortRead = op.hasShortRead();
  return v;
}

}  // namespace mathtest
