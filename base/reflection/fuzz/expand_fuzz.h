// Shared body of the expander fuzz targets: a whole compressed stream (header
// included) is expanded in one call, a byte at a time, through a stream that
// is read code by code and from a file; all four must agree with each other
// and, when the header is right, with the plain twin.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/reflection/CompressedStreamPlain.h"
#include "base/reflection/FileStream.h"
#include "base/reflection/MemoryStream.h"
#include "testkit/Compress.h"

namespace fuzz {

// Output beyond these sizes is not looked at: a few kilobytes of LZW codes can
// stand for hundreds of megabytes. Small reads stop sooner, to keep the runs
// quick.
constexpr u32 kLimit = 1u << 18;
constexpr u32 kSmallReadLimit = 1u << 16;

class IndirectMemoryStream : public palvoren::MemoryStream {};

template <class Adapter, class Source>
std::vector<unsigned char> expand(const unsigned char* data, size_t size, u32 chunk, u32 limit) {
  Source source;
  source.initializeReadBuffer(data, static_cast<u32>(size));
  bool endedWell = false;
  std::vector<unsigned char> out = vrtest::expand<Adapter>(source, chunk, limit, endedWell);
  if (!endedWell) __builtin_trap();
  if (out.size() > limit) out.resize(limit);
  return out;
}

// Through a file of the bytes, which the adapters read ahead in blocks.
template <class Adapter>
std::vector<unsigned char> expandFile(const unsigned char* data, size_t size, u32 chunk, u32 limit) {
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("vr_expand_fuzz_" + std::to_string(getpid()))).string();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) __builtin_trap();
  if (size != 0 && std::fwrite(data, 1, size, f) != size) __builtin_trap();
  std::fclose(f);
  palvoren::FileStream file;
  if (!file.open(path.c_str(), palvoren::Stream::MODE_READ)) __builtin_trap();
  bool endedWell = false;
  std::vector<unsigned char> out = vrtest::expand<Adapter>(file, chunk, limit, endedWell);
  file.close();
  std::remove(path.c_str());
  if (!endedWell) __builtin_trap();
  if (out.size() > limit) out.resize(limit);
  return out;
}

// The first `limit` bytes of both (or all of them, when shorter) are equal.
inline bool samePrefix(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, u32 limit) {
  size_t na = std::min<size_t>(a.size(), limit);
  size_t nb = std::min<size_t>(b.size(), limit);
  return na == nb && (na == 0 || std::memcmp(a.data(), b.data(), na) == 0);
}

template <class Adapter>
void expandAll(const unsigned char* data, size_t size, unsigned char method,
               void (*plain)(const unsigned char*, u32, palvoren::CompressedStreamPlain::Bytes&, u32)) {
  auto bulk = expand<Adapter, palvoren::MemoryStream>(data, size, kLimit, kLimit);
  auto bytewise = expand<Adapter, palvoren::MemoryStream>(data, size, 1, kSmallReadLimit);
  auto indirect = expand<Adapter, IndirectMemoryStream>(data, size, 7, kSmallReadLimit);
  auto file = expandFile<Adapter>(data, size, kSmallReadLimit, kSmallReadLimit);
  if (!samePrefix(bulk, bytewise, kSmallReadLimit) || !samePrefix(bulk, indirect, kSmallReadLimit) ||
      !samePrefix(bulk, file, kSmallReadLimit)) {
    __builtin_trap();
  }
  bool header = size >= 4 && data[0] == 'P' && data[1] == 'S' && data[2] == method;
  if (!header) {
    if (!bulk.empty()) __builtin_trap();
    return;
  }
  palvoren::CompressedStreamPlain::Bytes expected;
  plain(data + 4, static_cast<u32>(size - 4), expected, kLimit);
  u32 n = expected.getSize() < kLimit ? expected.getSize() : kLimit;
  if (bulk.size() != n || (n != 0 && std::memcmp(bulk.data(), expected.data(), n) != 0)) __builtin_trap();
}

}  // namespace fuzz
