/*
 * Converts text between Shift-JIS, EUC-JP, CP932, UCS-2 and UTF-8, one character at a time, by
 * range arithmetic and the generated tables. Shift-JIS and CP932 strings are split by readSJIS,
 * which folds half-width kana before a code is mapped; byte output with a capacity goes through
 * ByteSink, which counts, cuts and terminates. EUC-JP is reached through JIS row-cell codes, so
 * its two directions rest on a matching pair of row formulas. The UTF-8 pair stands apart: it
 * works on explicit lengths and adds no terminator.
 */
#include "engine/text/tesmir/CodeUtils.h"

#include <cstdint>

#include "engine/text/tesmir/CodeTables.h"

namespace tesmir {

using namespace tables;

namespace {

constexpr bool isLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// 0x7F is a hole in the trail range, which is why trail_index subtracts one more above it: 0x7E
// gives 62 and 0x80 gives 63.
constexpr bool isTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
constexpr bool isHalfWidthKana(unsigned b) { return b >= 0xA1 && b <= 0xDF; }
constexpr unsigned char kVoicedMark = 0xDE;
constexpr unsigned char kSemiVoicedMark = 0xDF;

// Index of a valid double-byte code in the tables laid out by lead and trail.
int doubleByteIndex(unsigned code) { return lead_index(code >> 8) * kTrailBytes + trail_index(code & 0xFF); }

// The UTF-8 tables: by lead byte the number of trailing bytes; by trailing
// count the offset the accumulated bytes carry and the lead byte's mask and
// marker; by sequence length the marker of the first byte. Bytes 0x80-0xBF
// and 0xFE-0xFF fail the mask test of their count.
constexpr auto makeUtfBytes() {
  struct Table { unsigned char n[256]; } t{};
  for (int b = 0; b < 256; ++b) {
    t.n[b] = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
  }
  return t;
}
constexpr auto tb_utf_bytes = makeUtfBytes();
// Each entry is the sum of the marker bits after the shifts, so one subtraction removes them all.
// For 0xC2 0xA2 the sum is 0xC2 * 64 + 0xA2 = 0x3122, and taking off 0x3080 leaves U+00A2.
constexpr std::uint32_t tb_utf_offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                             0x03C82080u, 0xFA082080u, 0x82082080u};
constexpr unsigned char tb_utf_first_byte_mark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
constexpr unsigned char tb_utf_byte_indicator[6] = {0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
constexpr unsigned char tb_utf_byte_indicator_test[6] = {0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

// One Shift-JIS character at p (p[0] may be the terminator). A byte after p[0]
// is looked at only when p[0] is not the terminator, and consumed only when
// it is not the terminator either.
unsigned short readSJIS(const unsigned char* p, int* length) {
  const unsigned b0 = p[0];
  if (isHalfWidthKana(b0)) {
    const unsigned b1 = p[1];
    *length = 2;
    // The pair counts as two bytes even when the table gives 0; at the terminator a zero code
    // comes with length 1.
    if (b1 == kVoicedMark) return tb_x0201_kba[b0 - 0xA1];
    if (b1 == kSemiVoicedMark) return tb_x0201_kpa[b0 - 0xA1];
    *length = 1;
    return tb_x0201_kha[b0 - 0xA1];
  }
  // The second byte is tested for being nonzero, not for being a trail byte. 0x81 0x20 comes back
  // as 0x8120, so isSJIS has to pass a code before it may index a table.
  if (isLead(b0) && p[1] != 0) {
    *length = 2;
    return static_cast<unsigned short>(b0 << 8 | p[1]);
  }
  *length = 1;
  return static_cast<unsigned short>(b0);
}

const unsigned char* sourceBytes(const char* src) {
  return reinterpret_cast<const unsigned char*>(src != nullptr ? src : "");
}

// Output of the byte conversions: counts what it writes, refuses an element
// whose bytes would make the count reach the capacity, and terminates.
class ByteSink {
 public:
  ByteSink(char* dst, int capacity) : m_dst(reinterpret_cast<unsigned char*>(dst)), m_capacity(capacity) {}

  bool usable() const { return m_dst != nullptr && m_capacity >= 1; }

  bool put(const unsigned char* bytes, int n) {
    // One byte stays reserved for the terminator: capacity 5 takes two double-byte codes, while
    // capacity 4 refuses the second, since 2 + 2 reaches 4. Callers stop at the first refusal;
    // going on could let a shorter element in behind the gap.
    if (m_count + n >= m_capacity) {
      m_cut = true;
      return false;
    }
    for (int i = 0; i < n; ++i) m_dst[m_count++] = bytes[i];
    return true;
  }

  // One byte below 0x100, else two bytes, high first.
  bool putCode(unsigned code) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(code >> 8), static_cast<unsigned char>(code)};
    return code > 0xFF ? put(bytes, 2) : put(bytes + 1, 1);
  }

  int finish() {
    m_dst[m_count] = 0;
    return m_cut ? -1 : m_count;
  }

 private:
  unsigned char* m_dst;
  int m_capacity;
  int m_count = 0;
  bool m_cut = false;
};

// Reads Shift-JIS characters up to the terminator (or a kana pair without a
// full-width form) and hands each code to mapCode, which writes it into the
// sink and returns false when the sink cut the output.
template <typename MapCode>
int convertFromSJIS(char* dst, const char* src, int capacity, MapCode mapCode) {
  ByteSink sink(dst, capacity);
  if (!sink.usable()) return -1;
  const unsigned char* s = sourceBytes(src);
  for (;;) {
    int length;
    const unsigned short code = readSJIS(s, &length);
    if (code == 0 || !mapCode(code, sink)) break;
    s += length;
  }
  return sink.finish();
}

}  // namespace

int CodeUtils::strlen(const char* s) {
  if (s == nullptr) return 0;
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

int CodeUtils::wstrlen(const unsigned short* s) {
  if (s == nullptr) return 0;
  int n = 0;
  while (s[n] != 0) ++n;
  return n;
}

char* CodeUtils::strcpy(char* dst, const char* src) {
  if (dst == nullptr) return dst;
  const char* s = src != nullptr ? src : "";
  int i = 0;
  // The test looks at the element just copied, so the terminator is written before the loop ends,
  // and dst needs room for strlen(src) + 1 bytes.
  do {
    dst[i] = s[i];
  } while (s[i++] != 0);
  return dst;
}

unsigned short* CodeUtils::wstrcpy(unsigned short* dst, const unsigned short* src) {
  if (dst == nullptr) return dst;
  static const unsigned short empty = 0;
  const unsigned short* s = src != nullptr ? src : &empty;
  int i = 0;
  do {
    dst[i] = s[i];
  } while (s[i++] != 0);
  return dst;
}

bool CodeUtils::isSJIS(unsigned short code) { return isLead(code >> 8) && isTrail(code & 0xFF); }

unsigned short CodeUtils::getSJIS(const unsigned char* p, int* length) {
  int n = 0;
  const unsigned short code = p != nullptr ? readSJIS(p, &n) : 0;
  if (length != nullptr) *length = n;
  return code;
}

int CodeUtils::setMultiByte(char* dst, unsigned short code) {
  if (dst == nullptr) return -1;
  if (code < 0x100) {
    dst[0] = static_cast<char>(code);
    return 1;
  }
  dst[0] = static_cast<char>(code >> 8);
  dst[1] = static_cast<char>(code);
  return 2;
}

unsigned short CodeUtils::convertCharX0212toSJIS(unsigned short jis) {
  const unsigned row = jis >> 8, cell = jis & 0xFF;
  if (row < 0x30 || row > 0x6D || cell < 0x21 || cell > 0x7E) return 0;
  // Rows lie end to end, 94 cells each: 0x3021 is entry 0, 0x3121 entry 94 and 0x6D7E entry 5827,
  // the last.
  return tb_x0212_to_sjis[(row - 0x30) * kX0212Cells + (cell - 0x21)];
}

unsigned short CodeUtils::convertCharSJIStoJIS(unsigned short code, int* plane) {
  if (!isSJIS(code)) return 0;
  unsigned lead = code >> 8;
  unsigned trail = code & 0xFF;
  int p = 1;
  if (lead >= 0xF0) {
    // Plane 2 fills the rows that plane 1's lead bytes would leave free: the
    // first five lead bytes each hold two scattered rows, the rest run on
    // from row 0x6E.
    static constexpr unsigned char kPlane2Leads[5][2] = {
        {0x81, 0x84}, {0x82, 0x82}, {0x83, 0x86}, {0x87, 0x87}, {0x88, 0xE7}};
    p = 2;
    // The substitute lead byte is one that yields the wanted row in the plane 1 formula below.
    // 0xF040 takes 0x81 and ends in row 0x21, 0xF09F takes 0x84 and ends in row 0x28, and 0xF5
    // becomes 0xE8, whose first row is 0x6F.
    lead = lead <= 0xF4 ? kPlane2Leads[lead - 0xF0][trail > 0x9E ? 1 : 0] : lead - 13;
  }
  const unsigned e = lead <= 0x9F ? lead - 0x71 : lead - 0xB1;
  // A lead byte covers an odd row with trails up to 0x9E and the next even row from 0x9F. For
  // 0x889F, e is 0x17 and the row 0x30; the trail then drops to 0x9E and gives cell 0x21, so the
  // result is 0x3021.
  const unsigned row = 2 * e + 1 + (trail >= 0x9F ? 1 : 0);
  // Closes the hole at 0x7F. The row must be settled first, because this step moves 0x9F below the
  // row boundary.
  if (trail >= 0x80) --trail;
  const unsigned cell = trail < 0x9E ? trail - 0x1F : trail - 0x7D;
  if (plane != nullptr) *plane = p;
  return static_cast<unsigned short>(row << 8 | cell);
}

unsigned short CodeUtils::convertCharJIStoSJIS(unsigned short jis, int plane) {
  unsigned row = jis >> 8;
  const unsigned cell = jis & 0xFF;
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return 0;
  if (plane == 2) {
    // The shifts gather the plane 2 rows into a run from 0x7F to 0x98, which the common formula
    // turns into lead bytes 0xF0 to 0xFC. They are even, so a row keeps its parity and with it its
    // trail range: row 0x21 becomes 0x7F and row 0x28 becomes 0x80, the two halves of 0xF0.
    if (row == 0x21 || (row >= 0x23 && row <= 0x25)) {
      row += 0x5E;
    } else if (row == 0x28 || (row >= 0x2C && row <= 0x2F)) {
      row += 0x58;
    } else if (row >= 0x6E) {
      row += 0x1A;
    } else {
      return 0;
    }
  } else if (plane != 1) {
    return 0;
  }
  unsigned trail = cell + ((row & 1) != 0 ? 0x1F : 0x7D);
  // Steps over the unused trail 0x7F. Even rows start at 0x9E, so their cells all move up by one:
  // 0x3021 gives 0x9E, then 0x9F, and with lead 0x88 the code 0x889F.
  if (trail >= 0x7F) ++trail;
  unsigned lead = (row - 0x21) / 2 + 0x81;
  // Lead bytes skip 0xA0 to 0xDF, so row 0x5F, which computes to 0xA0, gets 0xE0.
  if (lead >= 0xA0) lead += 0x40;
  return static_cast<unsigned short>(lead << 8 | trail);
}

unsigned short CodeUtils::convertCharSJIStoUCS2(unsigned short code) {
  if (code < 0x80) return code;
  if (isHalfWidthKana(code)) return static_cast<unsigned short>(code + 0xFEC0);
  if (isSJIS(code)) return tb_sjis_to_unicode[doubleByteIndex(code)];
  return 0;
}

unsigned short CodeUtils::convertCharUCS2toSJIS(unsigned short unit) {
  const unsigned short* page = tb_unicode_to_sjis[unit >> 8];
  return page != nullptr ? page[unit & 0xFF] : 0;
}

int CodeUtils::convertStrSJIStoUCS2(unsigned short* dst, const char* src, int capacity) {
  if (dst == nullptr || capacity < 1) return -1;
  const unsigned char* s = sourceBytes(src);
  int count = 0;
  bool cut = false;
  for (;;) {
    int length;
    const unsigned short code = readSJIS(s, &length);
    if (code == 0) break;
    // One unit stays free for the terminator. The end of the text is tested first, so text that
    // fits exactly is not reported as cut.
    if (count + 1 >= capacity) {
      cut = true;
      break;
    }
    dst[count++] = convertCharSJIStoUCS2(code);
    s += length;
  }
  dst[count] = 0;
  return cut ? -1 : count;
}

int CodeUtils::convertStrUCS2toSJIS(char* dst, const unsigned short* src, int capacity) {
  ByteSink sink(dst, capacity);
  if (!sink.usable()) return -1;
  if (src != nullptr) {
    for (const unsigned short* s = src; *s != 0; ++s) {
      if (!sink.putCode(convertCharUCS2toSJIS(*s))) break;
    }
  }
  return sink.finish();
}

int CodeUtils::convertStrSJIStoEUC(char* dst, const char* src, int capacity) {
  return convertFromSJIS(dst, src, capacity, [](unsigned short code, ByteSink& sink) {
    if (code < 0x100) return sink.putCode(code);
    int plane = 1;
    const unsigned jis = convertCharSJIStoJIS(code, &plane);
    // Reached by a two-byte code whose second byte is no trail byte, such as 0x8120; both source
    // bytes are consumed for the one zero written.
    if (jis == 0) return sink.putCode(0);
    const unsigned char bytes[3] = {0x8F, static_cast<unsigned char>(jis >> 8 | 0x80),
                                    static_cast<unsigned char>(jis | 0x80)};
    // A plane-2 character carries its prefix; the three bytes go together.
    return plane == 2 ? sink.put(bytes, 3) : sink.put(bytes + 1, 2);
  });
}

int CodeUtils::convertStrEUCtoSJIS(char* dst, const char* src, int capacity) {
  ByteSink sink(dst, capacity);
  if (!sink.usable()) return -1;
  const unsigned char* s = sourceBytes(src);
  while (s[0] != 0) {
    const unsigned b = s[0];
    unsigned code = b;
    int length = 1;
    // The kana prefix is dropped, so 0x8E 0xB1 becomes the single byte 0xB1. A prefix whose
    // following bytes are cut off by the terminator matches no branch and passes through as
    // itself.
    if (b == 0x8E && s[1] != 0) {
      code = s[1] | 0x80;
      length = 2;
    } else if (b == 0x8F && s[1] != 0 && s[2] != 0) {
      const unsigned row = s[1] & 0x7F, cell = s[2] & 0x7F;
      const unsigned short jis = static_cast<unsigned short>(row << 8 | cell);
      // Plane 2 has no rows from 0x30 to 0x6D, so the row alone tells which of the two sets behind
      // the 0x8F prefix is meant.
      code = row >= 0x30 && row <= 0x6D ? convertCharX0212toSJIS(jis) : convertCharJIStoSJIS(jis, 2);
      length = 3;
    } else if (b >= 0xA1 && b <= 0xFE && s[1] != 0) {
      code = convertCharJIStoSJIS(static_cast<unsigned short>((b & 0x7F) << 8 | (s[1] & 0x7F)), 1);
      length = 2;
    }
    if (!sink.putCode(code)) break;
    s += length;
  }
  return sink.finish();
}

int CodeUtils::convertStrCP932toSJIS(char* dst, const char* src, int capacity) {
  return convertFromSJIS(dst, src, capacity, [](unsigned short code, ByteSink& sink) {
    if (code >= 0x8790 && code <= 0x879C) {
      code = tb_cp932_win[code - 0x8790];
    } else if (isSJIS(code) && code >= 0xED40 && code <= 0xEEFC) {
      // The index is the distance between two table positions: 0xEEFC is at 8647 and 0xED40 at
      // 8272, giving 375, the last of 376 entries. Without the isSJIS test, 0xEE20 would land on
      // another code's entry.
      code = tb_cp932_nec[doubleByteIndex(code) - doubleByteIndex(0xED40)];
    } else if (isSJIS(code) && code >= 0xFA40 && code <= 0xFC4B) {
      code = tb_cp932_ibm[doubleByteIndex(code) - doubleByteIndex(0xFA40)];
    }
    return sink.putCode(code);
  });
}

int CodeUtils::decodeStrUTF8toUCS2(unsigned short* dst, const char* src, int srcBytes, unsigned int dstBytes) {
  if (dst == nullptr || src == nullptr || srcBytes <= 0) return 0;
  const auto* s = reinterpret_cast<const unsigned char*>(src);
  const unsigned char* const end = s + srcBytes;
  const unsigned int room = dstBytes / 2;
  unsigned int units = 0;
  while (s < end && units < room) {
    const unsigned b = *s;
    if (b < 0x80) {
      dst[units++] = static_cast<unsigned short>(b);
      ++s;
      continue;
    }
    const int trailing = tb_utf_bytes.n[b];
    // The sequence takes trailing + 1 bytes, so passing this test keeps s[i] below within the
    // source.
    if (end - s <= trailing) break;
    if ((b & tb_utf_byte_indicator_test[trailing]) != tb_utf_byte_indicator[trailing]) break;
    // Unsigned arithmetic wraps exactly as the offsets expect for the five-
    // and six-byte forms.
    std::uint32_t value = b;
    bool malformed = false;
    for (int i = 1; i <= trailing; ++i) {
      if ((s[i] & 0xC0) != 0x80) {
        malformed = true;
        break;
      }
      value = (value << 6) + s[i];
    }
    if (malformed) break;
    value -= tb_utf_offsets[trailing];
    if (value > kMaxCodePoint) break;
    if (value > 0xFFFF) {
      // Both halves of a pair are written or neither. U+1F600 less 0x10000 is 0xF600, which gives
      // 0xD83D and 0xDE00.
      if (room - units < 2) break;
      value -= 0x10000;
      dst[units++] = static_cast<unsigned short>(0xD800 + (value >> 10));
      dst[units++] = static_cast<unsigned short>(0xDC00 + (value & 0x3FF));
    } else {
      dst[units++] = static_cast<unsigned short>(value);
    }
    s += trailing + 1;
  }
  return static_cast<int>(units * 2);
}

int CodeUtils::encodeStrUCS2toUTF8(char* dst, const unsigned short* src, int srcUnits, unsigned int dstBytes) {
  if (dst == nullptr || src == nullptr || srcUnits <= 0) return 0;
  static constexpr std::uint32_t kLimits[5] = {0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  unsigned int written = 0;
  for (int i = 0; i < srcUnits; ++i) {
    std::uint32_t value = src[i];
    if (value >= 0xD800 && value <= 0xDBFF) {
      if (i + 1 == srcUnits) break;
      const std::uint32_t next = src[i + 1];
      if (next >= 0xDC00 && next <= 0xDFFF) {
        value = ((value - 0xD800) << 10) + (next - 0xDC00) + 0x10000;
        ++i;
      }
    }
    unsigned int n = 1;
    while (n < 6 && value >= kLimits[n - 1]) ++n;
    // written stays at or below dstBytes, so the unsigned subtraction cannot wrap.
    if (dstBytes - written < n) break;
    unsigned char* out = reinterpret_cast<unsigned char*>(dst) + written;
    // Fills from the last byte back, six bits at a time, leaving the top bits for the lead byte:
    // 0x3042 gives 0x82, then 0x81, and the remaining 3 with 0xE0 makes 0xE3.
    for (unsigned int k = n - 1; k > 0; --k) {
      out[k] = static_cast<unsigned char>((value & 0x3F) | 0x80);
      value >>= 6;
    }
    out[0] = static_cast<unsigned char>(value | tb_utf_first_byte_mark[n]);
    written += n;
  }
  return static_cast<int>(written);
}

}  // namespace tesmir
