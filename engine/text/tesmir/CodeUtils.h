// tesmir::CodeUtils: the text layer's character-code library.
//
// Byte and UCS-2 string helpers, reading one Shift-JIS character, and the
// conversions between Shift-JIS, EUC-JP, JIS X 0213 row-cell codes, UCS-2
// (16-bit units, surrogate pairs above U+FFFF), UTF-8 and CP932.
//
// Shift-JIS here is Shift_JIS-2004 (JIS X 0213:2000 mapping): lead bytes
// 0x81-0x9F and 0xE0-0xFC, trail bytes 0x40-0x7E and 0x80-0xFC, plane 2 in
// 0xF040-0xFCFC. Single bytes 0xA1-0xDF are half-width katakana; the string
// conversions turn them (and a following voiced or semi-voiced mark) into
// full-width characters first. EUC-JP is read as EUC-JIS-2004 that also takes
// the JIS X 0212 kanji rows after the 0x8F prefix.
//
// Characters the library cannot give as one UCS-2 unit (sequences, code
// points above U+FFFF, symbols the font layer has no glyph for) map to U+30FB;
// unassigned codes map to 0. Ten row-1 symbols follow CP932 (0x815F is U+FF3C,
// 0x8160 U+FF5E, ...).
//
// Everything is static, stateless and thread-safe; the operations write only
// into caller buffers and allocate nothing.
//
// Bounded string conversions (the five Shift-JIS/EUC/CP932/UCS-2 ones with a
// `capacity`): they read the source up to its terminator, counting output
// elements (UCS-2 units, or bytes: 2 for a double-byte code). An element that
// would make the count reach `capacity` is not written and ends the
// conversion; a character is written whole or not at all. The output is
// always terminated (when capacity >= 1). The result is the count, or -1 when
// the output was cut (what came before the cut stays, terminated). A null
// destination or a capacity below 1 writes nothing and gives -1; a null source
// reads as the empty string. None of them reads past the source terminator: a
// lead byte followed by the terminator is kept as a single byte.
#pragma once

#include <bit>

namespace tesmir {

class CodeUtils {
 public:
  // The UCS-2 byte-order mark; in memory on this little-endian machine it is
  // the bytes 0xFF 0xFE.
  static constexpr unsigned short BOM = 0xFEFF;
  static_assert(std::endian::native == std::endian::little);

  // Length in bytes / units; 0 for a null pointer.
  static int strlen(const char* s);
  static int wstrlen(const unsigned short* s);
  // Copy up to and including the terminator; return dst. A null src copies
  // the empty string; a null dst does nothing.
  static char* strcpy(char* dst, const char* src);
  static unsigned short* wstrcpy(unsigned short* dst, const unsigned short* src);

  // True when the high byte is a lead byte and the low byte a trail byte.
  static bool isSJIS(unsigned short code);

  // Reads one character at p: half-width katakana become full-width codes
  // (with a following 0xDE or 0xDF taken as their voiced or semi-voiced form,
  // 0 when that pair has no full-width form); a lead byte gives the double-
  // byte code; any other byte itself. Stores the bytes consumed (1 or 2) in
  // *length when length is not null. A lead byte followed by the terminator
  // is returned alone with length 1. A null p gives 0 and length 0.
  static unsigned short getSJIS(const unsigned char* p, int* length);

  // Writes code as one byte (below 0x100, returns 1) or as two bytes, high
  // first (returns 2). No terminator. Null dst: -1.
  static int setMultiByte(char* dst, unsigned short code);

  // JIS X 0212 kanji (row 0x30-0x6D, cell 0x21-0x7E) to its Shift-JIS code;
  // 0 for every other code and for kanji that JIS X 0213 lacks.
  static unsigned short convertCharX0212toSJIS(unsigned short jis);
  // Shift_JIS-2004 double-byte code to its JIS X 0213 row-cell code; stores
  // the plane (1 below 0xF000, 2 from 0xF000) when plane is not null. A code
  // that is not a double-byte code gives 0 (plane untouched).
  static unsigned short convertCharSJIStoJIS(unsigned short code, int* plane);
  // The inverse. 0 for rows or cells outside 0x21-0x7E, for plane-2 rows
  // JIS X 0213 does not have (only 0x21, 0x23-0x25, 0x28, 0x2C-0x2F and
  // 0x6E-0x7E exist) and for planes other than 1 and 2.
  static unsigned short convertCharJIStoSJIS(unsigned short jis, int plane);

  // Below 0x80 the same value; 0xA1-0xDF the half-width forms U+FF61-U+FF9F;
  // a valid double-byte code its mapped unit; anything else 0.
  static unsigned short convertCharSJIStoUCS2(unsigned short code);
  // The Shift-JIS code (one byte below 0x100, else double-byte) of a unit;
  // 0 when it has none.
  static unsigned short convertCharUCS2toSJIS(unsigned short unit);

  // Bounded conversions (contract above). Capacity in units for UCS-2
  // output, in bytes otherwise. An unmapped character is written as 0 (which
  // ends the text for its readers) and the conversion goes on behind it; a
  // half-width kana with a mark that has no full-width form ends the
  // conversion there.
  static int convertStrSJIStoUCS2(unsigned short* dst, const char* src, int capacity);
  static int convertStrUCS2toSJIS(char* dst, const unsigned short* src, int capacity);
  static int convertStrSJIStoEUC(char* dst, const char* src, int capacity);
  static int convertStrEUCtoSJIS(char* dst, const char* src, int capacity);
  // CP932's NEC row 13 and IBM extensions become their Shift-JIS codes.
  static int convertStrCP932toSJIS(char* dst, const char* src, int capacity);

  // UTF-8 to UCS-2: converts srcBytes bytes (a terminator within them is
  // converted like any other byte), values above U+FFFF as surrogate pairs.
  // Stops without output for the sequence at hand when it would reach past
  // srcBytes, its lead byte is not one, a continuation byte is malformed, the
  // value exceeds U+10FFFF, or its units do not fit dstBytes. Overlong forms
  // and surrogate code points pass. Returns the bytes written (2 per unit).
  static int decodeStrUTF8toUCS2(unsigned short* dst, const char* src, int srcBytes,
                                 unsigned int dstBytes);
  // UCS-2 to UTF-8 over srcUnits units: a high surrogate followed by a low
  // one becomes one character, a high surrogate in the last position ends the
  // conversion, any other unit (a lone surrogate too) is encoded as itself.
  // Stops when the next sequence would not fit dstBytes. No terminator.
  // Returns the bytes written.
  static int encodeStrUCS2toUTF8(char* dst, const unsigned short* src, int srcUnits,
                                 unsigned int dstBytes);
};

}  // namespace tesmir
