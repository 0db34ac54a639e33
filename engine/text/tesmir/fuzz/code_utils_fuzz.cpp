// Runs every conversion of CodeUtils over arbitrary bytes. The first byte
// gives a small capacity; the rest is the text, read as bytes (terminated),
// as UCS-2 units (terminated) and as UTF-8 (bounded by its length). Each
// destination is a heap block of exactly its capacity, so a write past it is
// caught; results must keep the contract (terminated, count below capacity),
// and UCS-2 through UTF-8 and back must give a prefix of the units.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/text/tesmir/CodeUtils.h"

using tesmir::CodeUtils;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// A bounded conversion into a block of exactly `capacity` elements.
template <typename Out, typename In, typename F>
void bounded(F convert, const std::vector<In>& src, int capacity) {
  std::vector<Out> dst(static_cast<size_t>(capacity));
  const int result = convert(dst.data(), src.data(), capacity);
  check(result == -1 || (result >= 0 && result < capacity));
  if (result >= 0) check(dst[static_cast<size_t>(result)] == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int capacity = 1 + data[0] % 32;
  ++data;
  --size;

  std::vector<char> bytes(data, data + size);
  bytes.push_back(0);
  std::vector<unsigned short> units;
  for (size_t i = 0; i + 1 < size; i += 2) units.push_back(static_cast<unsigned short>(data[i] | data[i + 1] << 8));
  std::vector<unsigned short> terminatedUnits = units;
  terminatedUnits.push_back(0);

  bounded<unsigned short>(CodeUtils::convertStrSJIStoUCS2, bytes, capacity);
  bounded<char>(CodeUtils::convertStrUCS2toSJIS, terminatedUnits, capacity);
  bounded<char>(CodeUtils::convertStrSJIStoEUC, bytes, capacity);
  bounded<char>(CodeUtils::convertStrEUCtoSJIS, bytes, capacity);
  bounded<char>(CodeUtils::convertStrCP932toSJIS, bytes, capacity);

  // Walking the text one Shift-JIS character at a time stays inside it.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (int length = 0; *p != 0; p += length) {
    CodeUtils::getSJIS(p, &length);
    check(length == 1 || length == 2);
  }
  for (unsigned short u : units) {
    CodeUtils::convertCharSJIStoUCS2(u);
    CodeUtils::convertCharUCS2toSJIS(u);
    CodeUtils::convertCharX0212toSJIS(u);
    int plane = 0;
    const unsigned short jis = CodeUtils::convertCharSJIStoJIS(u, &plane);
    if (jis != 0) check(CodeUtils::convertCharJIStoSJIS(jis, plane) == u);
    CodeUtils::convertCharJIStoSJIS(u, u & 3);
  }

  // UTF-8: the raw bytes, then the units through UTF-8 and back.
  const unsigned dstBytes = static_cast<unsigned>(capacity) * 2;
  std::vector<unsigned short> decoded(capacity);
  const int decodedBytes = CodeUtils::decodeStrUTF8toUCS2(decoded.data(), reinterpret_cast<const char*>(data),
                                                          static_cast<int>(size), dstBytes);
  check(decodedBytes >= 0 && decodedBytes <= static_cast<int>(dstBytes) && decodedBytes % 2 == 0);

  std::vector<char> utf8(static_cast<size_t>(capacity) * 3);
  const int encoded = CodeUtils::encodeStrUCS2toUTF8(utf8.data(), units.data(), static_cast<int>(units.size()),
                                                     static_cast<unsigned>(utf8.size()));
  check(encoded >= 0 && encoded <= static_cast<int>(utf8.size()));
  std::vector<unsigned short> back(units.size() + 1);
  const int backBytes = CodeUtils::decodeStrUTF8toUCS2(back.data(), utf8.data(), encoded,
                                                       static_cast<unsigned>(back.size() * 2));
  check(backBytes % 2 == 0 && static_cast<size_t>(backBytes / 2) <= units.size());
  check(std::equal(back.begin(), back.begin() + backBytes / 2, units.begin()));
  return 0;
}
