// The code tables of CodeUtils. Their contents are generated at build time by
// make_code_tables.py; the generated source defines the arrays unsized, so a
// count that differs from the one declared here fails to compile.
#pragma once

namespace tesmir::tables {

// Shift-JIS double-byte codes: 60 lead bytes (0x81-0x9F, 0xE0-0xFC) by 188
// trail bytes (0x40-0x7E, 0x80-0xFC).
inline constexpr int kLeadBytes = 60;
inline constexpr int kTrailBytes = 188;

// Index of a double-byte code in the tables laid out by lead and trail byte.
constexpr int lead_index(unsigned lead) { return static_cast<int>(lead < 0xE0 ? lead - 0x81 : lead - 0xC1); }
constexpr int trail_index(unsigned trail) {
  return static_cast<int>(trail < 0x80 ? trail - 0x40 : trail - 0x41);
}

// UCS-2 unit of each double-byte code (0 when unassigned).
extern const unsigned short tb_sjis_to_unicode[kLeadBytes * kTrailBytes];
// Shift-JIS code of each UCS-2 unit, by high byte (null page: nothing mapped)
// then low byte; 0 when none.
extern const unsigned short* const tb_unicode_to_sjis[256];
// Shift-JIS code of each JIS X 0212 kanji, rows 0x30-0x6D by cells 0x21-0x7E.
inline constexpr int kX0212Rows = 62;
inline constexpr int kX0212Cells = 94;
extern const unsigned short tb_x0212_to_sjis[kX0212Rows * kX0212Cells];
// Half-width katakana 0xA1-0xDF: the full-width code, and the code of the
// kana followed by the voiced (0xDE) or semi-voiced (0xDF) mark, 0 when none.
inline constexpr int kHalfWidthKana = 63;
extern const unsigned short tb_x0201_kha[kHalfWidthKana];
extern const unsigned short tb_x0201_kba[kHalfWidthKana];
extern const unsigned short tb_x0201_kpa[kHalfWidthKana];
// Shift-JIS code of each CP932 code of 0x8790-0x879C (by code), 0xED40-0xEEFC
// and 0xFA40-0xFC4B (by lead and trail byte within the range); 0 when none.
extern const unsigned short tb_cp932_win[13];
extern const unsigned short tb_cp932_nec[376];
extern const unsigned short tb_cp932_ibm[388];

}  // namespace tesmir::tables
