// Runs any conversion of CodeUtils over a list of input elements with a
// destination of exactly the capacity given (so AddressSanitizer sees a write
// past it) pre-filled with a sentinel, and returns the result and the whole
// destination.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/text/tesmir/CodeUtils.h"

namespace tesmir::test {

enum class Conv { SJIStoUCS2, UCS2toSJIS, SJIStoEUC, EUCtoSJIS, CP932toSJIS, UTF8toUCS2, UCS2toUTF8 };

using Elements = std::vector<unsigned>;

struct Outcome {
  int result;
  Elements out;  // the destination, elements not written keep kSentinel
};

inline constexpr unsigned kSentinel = 0xEE;
inline constexpr unsigned kUnitSentinel = 0xEEEE;

// True when the conversion writes UCS-2 units.
inline bool writesUnits(Conv c) { return c == Conv::SJIStoUCS2 || c == Conv::UTF8toUCS2; }

// Elements of the destination block: the capacity (in bytes for the UTF-8
// decoder, which uses whole units of it), at least one so that the pointer is
// never null.
inline size_t destinationSize(Conv c, int capacity) {
  const size_t n = capacity <= 0 ? 0 : c == Conv::UTF8toUCS2 ? static_cast<size_t>(capacity) / 2 : static_cast<size_t>(capacity);
  return n == 0 ? 1 : n;
}

// Bounded conversions get the input with a terminator appended and capacity
// as given; the UTF-8 pair gets the input's exact length and capacity as the
// destination's size in bytes.
inline Outcome run(Conv c, const Elements& input, int capacity) {
  std::vector<char> bytes;
  std::vector<unsigned short> units;
  for (unsigned e : input) {
    bytes.push_back(static_cast<char>(e));
    units.push_back(static_cast<unsigned short>(e));
  }
  const bool utf = c == Conv::UTF8toUCS2 || c == Conv::UCS2toUTF8;
  if (!utf) {
    bytes.push_back(0);
    units.push_back(0);
  }
  const int srcCount = static_cast<int>(input.size());
  const size_t alloc = destinationSize(c, capacity);
  std::vector<unsigned short> dstUnits(alloc, static_cast<unsigned short>(kUnitSentinel));
  std::vector<char> dstBytes(alloc, static_cast<char>(kSentinel));
  Outcome r{};
  switch (c) {
    case Conv::SJIStoUCS2: r.result = CodeUtils::convertStrSJIStoUCS2(dstUnits.data(), bytes.data(), capacity); break;
    case Conv::UCS2toSJIS: r.result = CodeUtils::convertStrUCS2toSJIS(dstBytes.data(), units.data(), capacity); break;
    case Conv::SJIStoEUC: r.result = CodeUtils::convertStrSJIStoEUC(dstBytes.data(), bytes.data(), capacity); break;
    case Conv::EUCtoSJIS: r.result = CodeUtils::convertStrEUCtoSJIS(dstBytes.data(), bytes.data(), capacity); break;
    case Conv::CP932toSJIS: r.result = CodeUtils::convertStrCP932toSJIS(dstBytes.data(), bytes.data(), capacity); break;
    case Conv::UTF8toUCS2:
      r.result = CodeUtils::decodeStrUTF8toUCS2(dstUnits.data(), bytes.data(), srcCount,
                                                static_cast<unsigned>(capacity));
      break;
    case Conv::UCS2toUTF8:
      r.result = CodeUtils::encodeStrUCS2toUTF8(dstBytes.data(), units.data(), srcCount,
                                                static_cast<unsigned>(capacity));
      break;
  }
  for (size_t i = 0; i < alloc; ++i) {
    r.out.push_back(writesUnits(c) ? dstUnits[i] : static_cast<unsigned char>(dstBytes[i]));
  }
  return r;
}

// The destination run() should leave: `written` followed by sentinels.
inline Elements expectedDestination(Conv c, const Elements& written, int capacity) {
  Elements out = written;
  while (out.size() < destinationSize(c, capacity)) out.push_back(writesUnits(c) ? kUnitSentinel : kSentinel);
  return out;
}

}  // namespace tesmir::test
