// The code tables against the system's iconv, an independent implementation of
// the same standards. The library departs from them on purpose in a few
// listed ways (the row-1 symbols, the middle dot for what it cannot show, the
// 2000 edition); every other difference fails.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/text/tesmir/CodeUtils.h"

namespace tesmir {

namespace iconv_cross_check_test {
namespace {

// One iconv conversion between a byte encoding and UTF-32LE.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
  ~Iconv() {
    if (valid()) iconv_close(m_cd);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

  // The converted bytes with any held-back state flushed; empty when the
  // input is invalid or incomplete.
  std::string convert(const std::string& in) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    std::string out(64, '\0');
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out.data();
    size_t dstLeft = out.size();
    if (iconv(m_cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return {};
    if (iconv(m_cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return {};
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t m_cd;
};

// Decodes bytes of an encoding to code points.
class Decoder {
 public:
  explicit Decoder(const char* encoding) : m_iconv("UTF-32LE", encoding) {}
  bool valid() const { return m_iconv.valid(); }
  std::u32string operator()(const std::string& bytes) {
    const std::string out = m_iconv.convert(bytes);
    std::u32string text;
    for (size_t i = 0; i + 4 <= out.size(); i += 4) {
      const auto* b = reinterpret_cast<const unsigned char*>(out.data() + i);
      text.push_back(static_cast<char32_t>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<unsigned>(b[3]) << 24));
    }
    return text;
  }

 private:
  Iconv m_iconv;
};

std::string bytesOf(unsigned short code) {
  return code < 0x100 ? std::string(1, static_cast<char>(code))
                      : std::string{static_cast<char>(code >> 8), static_cast<char>(code)};
}

std::string describe(const std::u32string& text) {
  std::string s;
  char buf[16];
  for (char32_t c : text) {
    std::snprintf(buf, sizeof buf, " U+%04X", static_cast<unsigned>(c));
    s += buf;
  }
  return s.empty() ? " (invalid)" : s;
}

// Every Shift-JIS code: the single bytes, then the double-byte codes.
std::vector<unsigned short> allCodes() {
  std::vector<unsigned short> codes;
  for (unsigned c = 0x01; c <= 0xDF; ++c) codes.push_back(static_cast<unsigned short>(c));
  for (unsigned c = 0x8140; c <= 0xFCFC; ++c) {
    if (CodeUtils::isSJIS(static_cast<unsigned short>(c))) codes.push_back(static_cast<unsigned short>(c));
  }
  return codes;
}

// The code points the library shows as the middle dot although they are one
// BMP unit.
bool hasNoGlyph(char32_t u) {
  static const char32_t ranges[][2] = {
      {0x2047, 0x2047}, {0x2051, 0x2051}, {0x23BE, 0x23CC}, {0x23CE, 0x23CE}, {0x24EB, 0x24FE}, {0x2616, 0x2617},
      {0x2934, 0x2935}, {0x2985, 0x2986}, {0x29BF, 0x29BF}, {0x29FA, 0x29FB}, {0x303B, 0x303D}, {0x3095, 0x3096},
      {0x309F, 0x30A0}, {0x30FF, 0x30FF}, {0x31F0, 0x31FF}, {0x3251, 0x325F}, {0x32B1, 0x32BF}, {0x69EA, 0x69EA},
      {0x9B2D, 0x9B2D}, {0xFA30, 0xFA6A}, {0xFE45, 0xFE46},
  };
  for (const auto& r : ranges) {
    if (u >= r[0] && u <= r[1]) return true;
  }
  return false;
}

const std::map<unsigned short, unsigned short> kRow1Overrides = {
    {0x815F, 0xFF3C}, {0x8160, 0xFF5E}, {0x8161, 0x2225}, {0x817C, 0xFF0D}, {0x8191, 0xFFE0},
    {0x8192, 0xFFE1}, {0x81CA, 0xFFE2}, {0x81AD, 0x0027}, {0x81AE, 0x0022}, {0x81AF, 0x002D},
};

// Codes where the table's source (Python's codecs) and the system's iconv
// choose different, equally standard, code points: the horizontal bar as in
// CP932 against the em dash, the ASCII tilde against the full-width one, and
// the white parentheses (shown as the middle dot) against their full-width
// forms.
struct Variant {
  unsigned short code, ours;
  char32_t system;
};
const Variant kVariants[] = {
    {0x815C, 0x2015, 0x2014}, {0x81B0, 0x007E, 0xFF5E}, {0x81D4, 0x30FB, 0xFF5F}, {0x81D5, 0x30FB, 0xFF60},
};

bool isAddedIn2004(unsigned short code) {
  for (unsigned short c : {0x879F, 0x889E, 0x9873, 0x989E, 0xEAA5, 0xEFF8, 0xEFF9, 0xEFFA, 0xEFFB, 0xEFFC}) {
    if (c == code) return true;
  }
  return false;
}

// Why the library's unit for a code differs from the system's text of it, or
// null when the difference is none of the intended ones.
const char* expectedDifference(unsigned short code, unsigned short ours, const std::u32string& sys) {
  if ((code == 0x5C || code == 0x7E) && ours == code) return "ASCII byte";
  if (isAddedIn2004(code) && ours == 0) return "added in 2004";
  if (code == 0xFC5A && ours == 0x9B1D) return "2000 edition";
  for (const Variant& v : kVariants) {
    if (code == v.code && ours == v.ours && sys.size() == 1 && sys[0] == v.system) return "codec variant";
  }
  const auto override = kRow1Overrides.find(code);
  if (override != kRow1Overrides.end() && ours == override->second) return "row-1 symbol";
  if (ours == 0x30FB && !sys.empty() && (sys.size() != 1 || sys[0] > 0xFFFF || hasNoGlyph(sys[0]))) {
    return "middle dot";
  }
  return nullptr;
}

TEST(IconvCrossCheck, ShiftJISDiffersOnlyByTheListedRules) {
  Decoder sjis("SHIFT_JISX0213");
  ASSERT_TRUE(sjis.valid());
  std::map<std::string, int> differences;
  for (unsigned short code : allCodes()) {
    const std::u32string sys = sjis(bytesOf(code));
    const unsigned short ours = CodeUtils::convertCharSJIStoUCS2(code);
    const bool same = sys.empty() ? ours == 0 : sys.size() == 1 && sys[0] == ours;
    if (same) continue;
    const char* why = expectedDifference(code, ours, sys);
    if (why == nullptr) {
      ADD_FAILURE() << std::hex << "code 0x" << code << ": ours U+" << ours << ", system" << describe(sys);
      continue;
    }
    ++differences[why];
  }
  EXPECT_EQ(differences["ASCII byte"], 2);
  EXPECT_EQ(differences["added in 2004"], 10);
  EXPECT_EQ(differences["2000 edition"], 1);
  EXPECT_EQ(differences["codec variant"], 4);
  EXPECT_GT(differences["row-1 symbol"], 0);
  EXPECT_GT(differences["middle dot"], 300);
}

TEST(IconvCrossCheck, EUCJPReadsAsShiftJIS) {
  Decoder sjis("SHIFT_JISX0213");
  Decoder euc("EUC-JISX0213");
  ASSERT_TRUE(sjis.valid() && euc.valid());
  for (unsigned short code : allCodes()) {
    if (code < 0x100) continue;  // Single bytes are ASCII in EUC-JP; kana become full width.
    const std::string in = bytesOf(code);
    char eucBytes[8];
    ASSERT_GT(CodeUtils::convertStrSJIStoEUC(eucBytes, in.c_str(), sizeof eucBytes), 0);
    const std::u32string fromSjis = sjis(in);
    if (fromSjis.empty()) continue;  // Neither edition assigns it.
    EXPECT_EQ(euc(eucBytes), fromSjis) << std::hex << code;
  }
  // Half-width kana after 0x8E read as the byte itself.
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    const std::string in{static_cast<char>(0x8E), static_cast<char>(b)};
    char back[4];
    ASSERT_EQ(CodeUtils::convertStrEUCtoSJIS(back, in.c_str(), sizeof back), 1);
    EXPECT_EQ(euc(in), sjis(back)) << std::hex << b;
  }
}

TEST(IconvCrossCheck, JISX0212KanjiKeepTheirCharacter) {
  Decoder euc("EUC-JP");
  ASSERT_TRUE(euc.valid());
  int mapped = 0;
  for (unsigned row = 0x30; row <= 0x6D; ++row) {
    for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
      const std::u32string sys = euc({static_cast<char>(0x8F), static_cast<char>(row | 0x80),
                                      static_cast<char>(cell | 0x80)});
      const unsigned short code = CodeUtils::convertCharX0212toSJIS(static_cast<unsigned short>(row << 8 | cell));
      if (code != 0) {
        ++mapped;
        EXPECT_EQ(describe({CodeUtils::convertCharSJIStoUCS2(code)}), describe(sys)) << std::hex << row << cell;
      } else if (sys.size() == 1 && sys[0] <= 0xFFFF) {
        // Shift-JIS has no code for it either.
        EXPECT_EQ(CodeUtils::convertCharUCS2toSJIS(static_cast<unsigned short>(sys[0])), 0)
            << std::hex << row << cell;
      }
    }
  }
  EXPECT_GT(mapped, 2000);
}

TEST(IconvCrossCheck, CP932ExtensionsKeepTheirCharacter) {
  Decoder cp932("CP932");
  Iconv toSjis("SHIFT_JISX0213", "UTF-32LE");
  ASSERT_TRUE(cp932.valid() && toSjis.valid());
  // Compatibility characters that come out as their canonical twin.
  const std::map<char32_t, char32_t> twins = {
      {0xFA12, 0x6674}, {0xFA17, 0x76CA}, {0xFA18, 0x793C}, {0xFA1C, 0x9756}, {0xFA1D, 0x7CBE},
      {0xFA1E, 0x7FBD}, {0xFA25, 0x9038}, {0xFA2A, 0x98EF}, {0xFA2B, 0x98FC}, {0xFA2C, 0x9928},
      {0xFA2D, 0x9DB4}, {0xFFE4, 0x00A6},
  };
  auto encodable = [&toSjis](char32_t u) {
    const std::string in{static_cast<char>(u), static_cast<char>(u >> 8), static_cast<char>(u >> 16), 0};
    return !toSjis.convert(in).empty();
  };
  std::map<std::string, int> differences;
  for (unsigned code = 0x8790; code <= 0xFC4B; ++code) {
    const bool inRange = code <= 0x879C || (code >= 0xED40 && code <= 0xEEFC) || code >= 0xFA40;
    if (!inRange || !CodeUtils::isSJIS(static_cast<unsigned short>(code))) continue;
    const std::u32string sys = cp932(bytesOf(static_cast<unsigned short>(code)));
    char out[4];
    ASSERT_GT(CodeUtils::convertStrCP932toSJIS(out, bytesOf(static_cast<unsigned short>(code)).c_str(), 4), 0);
    const unsigned short sjis = CodeUtils::getSJIS(reinterpret_cast<const unsigned char*>(out), nullptr);
    const unsigned short ours = CodeUtils::convertCharSJIStoUCS2(sjis);
    if (sys.size() == 1 && sys[0] == ours) continue;
    const char* why = nullptr;
    if (sys.empty() && sjis == 0) {
      why = "unassigned";
    } else if (sys.size() == 1 && sjis == 0 && !encodable(sys[0])) {
      why = "not in JIS X 0213";
    } else if (code == 0x8794 && sjis == 0x83B0) {
      why = "summation as sigma";
    } else if (sys.size() == 1 && twins.count(sys[0]) != 0 && twins.at(sys[0]) == ours) {
      why = "compatibility twin";
    } else if (kRow1Overrides.count(sjis) != 0 && kRow1Overrides.at(sjis) == ours) {
      why = "row-1 symbol";
    }
    if (why == nullptr) {
      ADD_FAILURE() << std::hex << "code 0x" << code << ": ours 0x" << sjis << " U+" << ours << ", system"
                    << describe(sys);
      continue;
    }
    ++differences[why];
  }
  EXPECT_EQ(differences["summation as sigma"], 1);
  EXPECT_GT(differences["compatibility twin"], 0);
  EXPECT_GT(differences["not in JIS X 0213"], 0);
}

}  // namespace

}  // namespace iconv_cross_check_test
}  // namespace tesmir
