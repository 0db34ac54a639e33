// The generated code tables as a whole: the edition they follow, round trips
// over every code and unit, the JIS row-cell arithmetic and the EUC-JP round
// trip over both planes, and the half-width kana tables.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/text/tesmir/CodeUtils.h"

namespace tesmir {

namespace code_tables_test {
namespace {

// Every double-byte code, ascending.
std::vector<unsigned short> doubleByteCodes() {
  // The loop bounds only frame the search: isSJIS drops the lead bytes 0xA0 to 0xDF and the trail
  // byte 0x7F. Lead outside and trail inside gives ascending order, which the smallest-code test
  // below relies on.
  std::vector<unsigned short> codes;
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const auto code = static_cast<unsigned short>(lead << 8 | trail);
      if (CodeUtils::isSJIS(code)) codes.push_back(code);
    }
  }
  return codes;
}

TEST(CodeTables, FollowTheJISX0213Edition2000) {
  // The ten codes the 2004 edition added stay unassigned; 0xFC5A keeps its
  // 2000 mapping.
  for (unsigned short code : {0x879F, 0x889E, 0x9873, 0x989E, 0xEAA5, 0xEFF8, 0xEFF9, 0xEFFA, 0xEFFB, 0xEFFC}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(CodeUtils::convertCharSJIStoUCS2(code), 0);
  }
  EXPECT_EQ(CodeUtils::convertCharSJIStoUCS2(0xFC5A), 0x9B1D);
  // There are 60 lead bytes (31 in 0x81-0x9F, 29 in 0xE0-0xFC) with 188 trail bytes each
  // (0x40-0xFC without 0x7F), so 11,280 codes. The size is pinned because the other tests loop
  // over this list and would pass without checking anything if it were empty.
  EXPECT_EQ(doubleByteCodes().size(), 60u * 188u);
}

TEST(CodeTables, EveryMappedCodeRoundTripsToTheSmallestCodeOfItsUnit) {
  std::vector<unsigned short> codes;
  // Single bytes go in before the double-byte codes, so the whole list ascends. Code 0 is left out
  // because 0 is also the answer for an unmapped code.
  for (unsigned short c = 0x01; c <= 0xDF; ++c) codes.push_back(c);
  for (unsigned short c : doubleByteCodes()) codes.push_back(c);
  std::map<unsigned short, unsigned short> smallest;
  int mapped = 0;
  for (unsigned short code : codes) {
    const unsigned short unit = CodeUtils::convertCharSJIStoUCS2(code);
    if (unit == 0) continue;
    ++mapped;
    // emplace leaves an existing entry alone, so with ascending input the map keeps the first and
    // therefore smallest code of a unit. When 0x8397 gives 0x30FB, the entry is already 0x8145,
    // and the way back has to give 0x8145 and not 0x8397.
    smallest.emplace(unit, code);
    EXPECT_EQ(CodeUtils::convertCharUCS2toSJIS(unit), smallest[unit]) << std::hex << code;
  }
  // The 11,223 double-byte codes JIS X 0213:2000 assigns, 127 ASCII bytes and
  // 63 half-width kana.
  EXPECT_EQ(mapped, 11223 + 127 + 63);
}

TEST(CodeTables, EveryMappedUnitRoundTripsButTheExtraUnits) {
  // A unit whose code does not lead back to it. Unit 0x00A2 gives code 0x8191, but 0x8191 gives
  // back 0xFFE0. A back of 0 marks a code that has no unit in the other direction.
  struct Extra {
    unsigned short unit, code, back;
  };
  const Extra extras[] = {
      {0x0080, 0x80, 0},        {0x00A2, 0x8191, 0xFFE0}, {0x00A3, 0x8192, 0xFFE1}, {0x00A5, 0x5C, 0x5C},
      {0x00AC, 0x81CA, 0xFFE2}, {0x00B5, 0x83CA, 0x03BC}, {0x2211, 0x83B0, 0x03A3}, {0xF8F0, 0xA0, 0},
      {0xF8F1, 0xFD, 0},        {0xF8F2, 0xFE, 0},        {0xF8F3, 0xFF, 0},
  };
  std::map<unsigned short, Extra> byUnit;
  for (const Extra& e : extras) byUnit[e.unit] = e;
  // The counter is wider than a unit: an unsigned short would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (unsigned u = 1; u <= 0xFFFF; ++u) {
    const auto unit = static_cast<unsigned short>(u);
    const unsigned short code = CodeUtils::convertCharUCS2toSJIS(unit);
    if (code == 0) {
      // Without this check an extra unit that lost its code would slip through the continue below.
      EXPECT_EQ(byUnit.count(unit), 0u) << std::hex << u;
      continue;
    }
    SCOPED_TRACE(u);
    // The byte conversions rely on this: one byte, or a valid double-byte code.
    EXPECT_TRUE(code < 0x100 || CodeUtils::isSJIS(code));
    auto extra = byUnit.find(unit);
    if (extra == byUnit.end()) {
      EXPECT_EQ(CodeUtils::convertCharSJIStoUCS2(code), unit);
    } else {
      EXPECT_EQ(code, extra->second.code);
      EXPECT_EQ(CodeUtils::convertCharSJIStoUCS2(code), extra->second.back);
    }
  }
  // Unit 0 stays out of the loop, since its answer looks the same as that of an unmapped unit.
  EXPECT_EQ(CodeUtils::convertCharUCS2toSJIS(0), 0);
}

TEST(CodeTables, JISRowCellArithmeticBothWays) {
  struct Anchor {
    unsigned short sjis, jis;
    int plane;
  };
  // Each lead byte holds two rows of 94 cells: trails 0x40-0x9E (without 0x7F) are the first and
  // 0x9F-0xFC the second, so 0x819E is 0x217E and 0x819F starts the next row at 0x2221. In plane 2
  // the two rows need not be neighbours: 0xF040 is in row 0x21 and 0xF09F in row 0x28.
  const Anchor anchors[] = {
      {0x8140, 0x2121, 1}, {0x819E, 0x217E, 1}, {0x819F, 0x2221, 1}, {0x9FFC, 0x5E7E, 1}, {0xE040, 0x5F21, 1},
      {0xEFFC, 0x7E7E, 1}, {0xF040, 0x2121, 2}, {0xF09F, 0x2821, 2}, {0xF140, 0x2321, 2}, {0xF1FC, 0x247E, 2},
      {0xF29F, 0x2C21, 2}, {0xF49F, 0x6E21, 2}, {0xF540, 0x6F21, 2}, {0xFCFC, 0x7E7E, 2},
  };
  for (const Anchor& a : anchors) {
    SCOPED_TRACE(a.sjis);
    int plane = 0;
    EXPECT_EQ(CodeUtils::convertCharSJIStoJIS(a.sjis, &plane), a.jis);
    EXPECT_EQ(plane, a.plane);
    EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(a.jis, a.plane), a.sjis);
  }

  // Every double-byte code is one row-cell code of one plane, and back.
  int plane2 = 0;
  for (unsigned short code : doubleByteCodes()) {
    int plane = 0;
    const unsigned short jis = CodeUtils::convertCharSJIStoJIS(code, &plane);
    ASSERT_EQ(CodeUtils::convertCharJIStoSJIS(jis, plane), code) << std::hex << code;
    ASSERT_EQ(plane, code >= 0xF000 ? 2 : 1);
    plane2 += plane == 2;
  }
  // Plane 2 has the 13 lead bytes 0xF0-0xFC, so 2,444 codes.
  EXPECT_EQ(plane2, 13 * 188);

  // Every row-cell code of plane 1 and of plane 2's rows, and back; the rows
  // plane 2 lacks give 0, as do codes outside 0x21-0x7E and other planes.
  auto plane2Row = [](unsigned r) {
    return r == 0x21 || (r >= 0x23 && r <= 0x25) || r == 0x28 || (r >= 0x2C && r <= 0x2F) || r >= 0x6E;
  };
  for (int plane = 1; plane <= 2; ++plane) {
    for (unsigned row = 0x21; row <= 0x7E; ++row) {
      for (unsigned cell = 0x21; cell <= 0x7E; ++cell) {
        const auto jis = static_cast<unsigned short>(row << 8 | cell);
        const unsigned short code = CodeUtils::convertCharJIStoSJIS(jis, plane);
        if (plane == 2 && !plane2Row(row)) {
          ASSERT_EQ(code, 0) << std::hex << jis;
          continue;
        }
        int back = 0;
        ASSERT_TRUE(CodeUtils::isSJIS(code)) << std::hex << jis;
        ASSERT_EQ(CodeUtils::convertCharSJIStoJIS(code, &back), jis);
        ASSERT_EQ(back, plane);
      }
    }
  }
  EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(0x2120, 1), 0);
  EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(0x217F, 1), 0);
  EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(0x7F21, 1), 0);
  EXPECT_EQ(CodeUtils::convertCharJIStoSJIS(0x2121, 3), 0);
  // A trail byte of 0x7F has no row and cell. The call also shows that the plane pointer may be
  // null for a refused code.
  EXPECT_EQ(CodeUtils::convertCharSJIStoJIS(0x817F, nullptr), 0);
}

TEST(CodeTables, ShiftJISToEUCAndBackForBothPlanes) {
  for (unsigned short code : doubleByteCodes()) {
    const char sjis[3] = {static_cast<char>(code >> 8), static_cast<char>(code), 0};
    char euc[8];
    char back[8];
    const int eucBytes = CodeUtils::convertStrSJIStoEUC(euc, sjis, sizeof euc);
    // Plane 2 takes a third byte, the prefix 0x8F. The returned counts leave out the terminator.
    ASSERT_EQ(eucBytes, code >= 0xF000 ? 3 : 2) << std::hex << code;
    ASSERT_EQ(CodeUtils::convertStrEUCtoSJIS(back, euc, sizeof back), 2) << std::hex << code;
    ASSERT_EQ(std::string(back), std::string(sjis)) << std::hex << code;
  }
}

TEST(CodeTables, JISX0212RowsMapOnlyIntoShiftJIS) {
  int mapped = 0;
  // Rows and cells run one step past the valid range on both sides, so the first codes outside it
  // are checked too.
  for (unsigned row = 0x20; row <= 0x6E; ++row) {
    for (unsigned cell = 0x20; cell <= 0x7F; ++cell) {
      const unsigned short code = CodeUtils::convertCharX0212toSJIS(static_cast<unsigned short>(row << 8 | cell));
      const bool inside = row >= 0x30 && row <= 0x6D && cell >= 0x21 && cell <= 0x7E;
      if (!inside) {
        ASSERT_EQ(code, 0);
      } else if (code != 0) {
        ASSERT_TRUE(CodeUtils::isSJIS(code));
        ++mapped;
      }
    }
  }
  // A 0 inside the range is accepted above, so a table of zeros would pass the loop; this lower
  // bound catches it.
  EXPECT_GT(mapped, 2000);
}

TEST(CodeTables, HalfWidthKanaWithSoundMarks) {
  // Voiced forms follow their kana directly, semi-voiced ones two codes on,
  // for ka-to and ha-ho; the rest are the named JIS X 0213 codes.
  std::map<unsigned, unsigned short> voiced, semiVoiced;
  auto full = [](unsigned b) {
    const unsigned char s[2] = {static_cast<unsigned char>(b), 0};
    return CodeUtils::getSJIS(s, nullptr);
  };
  // The expected codes derive from the plain kana: 0xB6 is 0x834A, so with the voiced mark it is
  // 0x834B.
  for (unsigned b = 0xB6; b <= 0xC4; ++b) voiced[b] = static_cast<unsigned short>(full(b) + 1);
  for (unsigned b = 0xCA; b <= 0xCE; ++b) {
    voiced[b] = static_cast<unsigned short>(full(b) + 1);
    semiVoiced[b] = static_cast<unsigned short>(full(b) + 2);
  }
  voiced[0xB3] = 0x8394;  // vu
  voiced[0xDC] = 0x8492;  // wa, wi, we, wo
  voiced[0xB2] = 0x8493;
  voiced[0xB4] = 0x8494;
  voiced[0xA6] = 0x8495;
  const unsigned kaToTo[] = {0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xBE, 0xC2, 0xC4};
  // The order of kaToTo matters, since the index is the offset from 0x8397: 0xB6 gives 0x8397 and
  // 0xC4, the eighth, gives 0x839E.
  for (unsigned i = 0; i < 8; ++i) semiVoiced[kaToTo[i]] = static_cast<unsigned short>(0x8397 + i);
  semiVoiced[0xDC] = 0x8492;

  EXPECT_EQ(full(0xA1), 0x8142);
  EXPECT_EQ(full(0xDF), 0x814B);
  for (unsigned b = 0xA1; b <= 0xDF; ++b) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(CodeUtils::isSJIS(full(b)));
    for (auto [mark, expected] : {std::pair{0xDEu, &voiced}, std::pair{0xDFu, &semiVoiced}}) {
      const unsigned char s[3] = {static_cast<unsigned char>(b), static_cast<unsigned char>(mark), 0};
      int length = 0;
      const auto it = expected->find(b);
      // A pair without a code gives 0 but still has length 2, so the mark is consumed with its
      // kana. The loop also puts the marks 0xDE and 0xDF in first place, where they take no second
      // mark.
      EXPECT_EQ(CodeUtils::getSJIS(s, &length), it == expected->end() ? 0 : it->second);
      EXPECT_EQ(length, 2);
    }
  }
}

}  // namespace

}  // namespace code_tables_test
}  // namespace tesmir
