// Expected stream images of the record tests, built once for both byte
// orders: each number is appended low byte first to `le` and high byte first
// to `be`; raw bytes go to both unchanged.
#pragma once

#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/PrimitiveOperator.h"

namespace recordtest {

using Bytes = std::vector<unsigned char>;

struct ByteImage {
  Bytes le, be;

  ByteImage& number(u32 v, int width) {
    for (int i = 0; i < width; ++i) le.push_back(static_cast<unsigned char>(v >> (8 * i)));
    for (int i = width - 1; i >= 0; --i) be.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  ByteImage& half(u32 v) { return number(v, 2); }
  ByteImage& word(u32 v) { return number(v, 4); }
  ByteImage& real(float f) {
    u32 v;
    std::memcpy(&v, &f, 4);
    return number(v, 4);
  }
  ByteImage& raw(std::initializer_list<unsigned char> bytes) {
    le.insert(le.end(), bytes);
    be.insert(be.end(), bytes);
    return *this;
  }
  ByteImage& zeros(int n) {
    le.insert(le.end(), static_cast<size_t>(n), 0);
    be.insert(be.end(), static_cast<size_t>(n), 0);
    return *this;
  }
  const Bytes& of(bool bigEndian) const { return bigEndian ? be : le; }
};

// What an operator of type Op writes for v.
template <typename Op, typename T>
Bytes written(const T& v, s32* error = nullptr) {
  Op op;
  op << v;
  if (error != nullptr) *error = op.getError();
  return Bytes(op.getBuffer().data(), op.getBuffer().data() + op.getBuffer().getSize());
}

// Reads into v from the bytes with an operator of type Op; true when the
// read neither ran short nor failed.
template <typename Op, typename T>
bool readInto(const Bytes& image, T& v) {
  palvoren::MemoryStream m;
  m.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  Op op;
  op.setStream(&m);
  op >> v;
  return !op.hasShortRead() && op.getError() == 0;
}

}  // namespace recordtest
