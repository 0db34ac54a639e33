// The text box's escape pass: the text with its "$" codes into the internal
// form the layouts read (lines ending with kLineEnd, colour switches as
// kColorSwitch and a palette index).
#include <cstdio>

#include "engine/text/FontConvert.h"
#include "engine/text/FontTextBox.h"
#include "engine/text/tesmir/CodeUtils.h"

namespace ov {

namespace {

using Variant = _sFontDef::Variant;

constexpr u32 kIndexDigits = 15;   // digits of a value index
constexpr u32 kFormatChars = 14;   // characters of a value format
constexpr u32 kFlagChars = 15;     // flag characters, the ':' that starts them included
constexpr u32 kSeparatedDigits = 24;  // the longest digit run given thousands separators

bool isDigit(u16 c) { return c >= '0' && c <= '9'; }

int hexValue(u16 c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the internal form into a Lines. Every write keeps room for the
// final line end (one unit and one line start); a write that does not fit
// marks the writer full, and the pass then ends the text.
class Writer {
 public:
  Writer(_sFontTextBox::Lines& out, u32& overflow) : m_out(out), m_overflow(overflow) { m_out.count = 0; }

  bool full() const { return m_full; }

  bool put(u16 c) {
    if (!room(1, 0)) return false;
    m_out.units[m_n++] = c;
    return true;
  }
  bool colorSwitch(u16 index) {
    if (!room(2, 0)) return false;
    m_out.units[m_n++] = _sFontTextBox::kColorSwitch;
    m_out.units[m_n++] = index;
    return true;
  }
  bool lineEnd() {
    if (!room(1, 1)) return false;
    endLine();
    return true;
  }
  // The line end every text ends with; there is always room for it.
  void finalLineEnd() { endLine(); }

 private:
  bool room(u32 units, u32 lines) {
    if (m_full) return false;
    if (m_n + units + 1 > _sFontTextBox::kWorkUnits || m_out.count + lines + 1 > _sFontTextBox::kWorkLines) {
      m_full = true;
      ++m_overflow;
      return false;
    }
    return true;
  }
  void endLine() {
    m_out.units[m_n++] = _sFontTextBox::kLineEnd;
    m_out.starts[m_out.count++] = &m_out.units[m_lineStart];
    m_lineStart = m_n;
  }

  _sFontTextBox::Lines& m_out;
  u32& m_overflow;
  u32 m_n = 0;
  u32 m_lineStart = 0;
  bool m_full = false;
};

// The fields of a "$[" escape.
struct Substitution {
  u64 index = 0;
  u32 digits = 0;
  char format[kFormatChars + 1] = {};
  u32 formatLength = 0;
  char flags[kFlagChars + 1] = {};
  u32 flagLength = 0;
};

// Reads the fields after "$[" at p. Returns where reading continues: after
// the unit that stopped the fields (the "]", a character that does not
// belong, or the unit after a full field), or at the end of the text, where
// an escape reaching it is closed.
const u16* readFields(const u16* p, Substitution& s) {
  while (s.digits < kIndexDigits && isDigit(*p)) {
    s.index = s.index * 10 + (*p - '0');
    ++s.digits;
    ++p;
  }
  if (s.digits == 0) return p;
  if (s.digits < kIndexDigits && *p == ':') {
    ++p;
    while (s.formatLength < kFormatChars) {
      const u16 c = *p;
      if (c == 0) return p;
      if (c == ']' || c >= 0x80) return p + 1;
      if (c == ':') break;
      s.format[s.formatLength++] = static_cast<char>(c);
      ++p;
    }
    if (s.formatLength < kFormatChars) {
      // The second ':' is the first of the flag characters.
      while (s.flagLength < kFlagChars) {
        const u16 c = *p;
        if (c == 0) return p;
        if (s.flagLength > 0 && (c == ']' || c >= 0x80)) return p + 1;
        s.flags[s.flagLength++] = static_cast<char>(c);
        ++p;
      }
    }
  }
  return *p == 0 ? p : p + 1;
}

bool hasFlag(const Substitution& s, char lower) {
  for (u32 i = 1; i < s.flagLength; ++i) {
    if (s.flags[i] == lower || s.flags[i] == lower - ('a' - 'A')) return true;
  }
  return false;
}

// The printf conversion for the fields: "%" [-+ #0]* width? ("." precision?)?
// and the letter of the value's type. Widths and precisions above the work
// area are cut to it: the text would be cut there anyway. False for any
// other format or type.
bool makeConversion(const Substitution& s, const Variant& value, char* conversion, u32 size) {
  static constexpr char kLetters[_sFontDef::kTYPE_MAX] = {'d', 'u', 'f', 's'};
  if (value.typeID < 0 || value.typeID >= _sFontDef::kTYPE_MAX) return false;
  u32 n = 0;
  conversion[n++] = '%';
  u32 i = 0;
  auto copyNumber = [&] {
    while (i < s.formatLength && s.format[i] == '0') conversion[n++] = s.format[i++];
    u64 number = 0;
    u32 first = i;
    while (i < s.formatLength && s.format[i] >= '0' && s.format[i] <= '9') number = number * 10 + (s.format[i++] - '0');
    if (number >= _sFontTextBox::kValueBytes) {
      n += static_cast<u32>(std::snprintf(conversion + n, size - n, "%u", _sFontTextBox::kValueBytes - 1));
    } else {
      for (u32 k = first; k < i; ++k) conversion[n++] = s.format[k];
    }
  };
  while (i < s.formatLength && (s.format[i] == '-' || s.format[i] == '+' || s.format[i] == ' ' || s.format[i] == '#' ||
                                s.format[i] == '0')) {
    conversion[n++] = s.format[i++];
  }
  copyNumber();
  if (i < s.formatLength && s.format[i] == '.') {
    conversion[n++] = s.format[i++];
    copyNumber();
  }
  if (i != s.formatLength) return false;
  conversion[n++] = kLetters[value.typeID];
  conversion[n] = 0;
  return true;
}

// The value's text in UCS-2 with its flags applied, terminated, in `units`
// (room kWorkUnits); false when the escape is dropped.
bool formatValue(const Substitution& s, const Variant& value, u16* units) {
  char conversion[32];
  if (!makeConversion(s, value, conversion, sizeof conversion)) return false;
  char bytes[_sFontTextBox::kValueBytes];
  int written = -1;
  switch (value.typeID) {
    case _sFontDef::kTYPE_SIGNED_INTEGER: written = std::snprintf(bytes, sizeof bytes, conversion, value.slValue); break;
    case _sFontDef::kTYPE_UNSIGNED_INTEGER: written = std::snprintf(bytes, sizeof bytes, conversion, value.ulValue); break;
    case _sFontDef::kTYPE_FLOAT: written = std::snprintf(bytes, sizeof bytes, conversion, static_cast<double>(value.fValue)); break;
    case _sFontDef::kTYPE_STRING:
      written = std::snprintf(bytes, sizeof bytes, conversion, value.pString != nullptr ? value.pString : "");
      break;
    default: break;
  }
  if (written < 0) return false;
  fontconv::convert(units, bytes, _sFontTextBox::kWorkUnits, _sFont::_idEncoding);

  u32 length = static_cast<u32>(tesmir::CodeUtils::wstrlen(units));
  if (hasFlag(s, 'c') && length > 3) {
    u32 start = 0;
    while (start < length && units[start] == ' ') ++start;
    if (start < length && (units[start] == '+' || units[start] == '-')) ++start;
    u32 digits = 0;
    while (start + digits < length && isDigit(units[start + digits])) ++digits;
    if (start + digits == length && digits <= kSeparatedDigits) {
      u16 run[kSeparatedDigits + kSeparatedDigits / 3];
      u32 n = 0;
      for (u32 k = 0; k < digits; ++k) {
        if (k > 0 && (digits - k) % 3 == 0) run[n++] = ',';
        run[n++] = units[start + k];
      }
      for (u32 k = 0; k < n; ++k) units[start + k] = run[k];
      length = start + n;
      units[length] = 0;
    }
  }
  const bool upper = hasFlag(s, 'u');
  const bool lower = hasFlag(s, 'l');
  const bool wide = hasFlag(s, 'z');
  for (u32 k = 0; k < length; ++k) {
    u16& c = units[k];
    if (upper && c >= 'a' && c <= 'z') c = static_cast<u16>(c - 'a' + 'A');
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<u16>(c - 'A' + 'a');
    if (wide && (c == '+' || c == ',' || c == '-' || c == '.' || isDigit(c) || (c >= 'A' && c <= 'Z') ||
                 (c >= 'a' && c <= 'z'))) {
      c = static_cast<u16>(c + 0xFEE0);
    }
  }
  return true;
}

// The value's text into the output: "$n" and LF end lines, everything else
// as it is (but the colour-switch unit, which only the pass writes).
bool emitValue(const u16* units, Writer& w) {
  for (const u16* p = units; *p != 0; ++p) {
    bool ok = true;
    if (p[0] == '$' && (p[1] == 'n' || p[1] == 'N')) {
      ok = w.lineEnd();
      ++p;
    } else if (p[0] == _sFontTextBox::kLineEnd) {
      ok = w.lineEnd();
    } else if (p[0] != _sFontTextBox::kColorSwitch) {
      ok = w.put(p[0]);
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

void _sFontTextBox::escapeText(const u16* text, Lines& out) {
  Writer w(out, ulOverflowCount);
  static const u16 kEmpty = 0;
  const u16* p = text != nullptr ? text : &kEmpty;
  bool ok = true;
  while (ok) {
    const u16 c = p[0];
    if (c == 0) break;
    if (c == '$') {
      const u16 d = p[1];
      if (d == 0) break;
      if (d == '$') {
        ok = w.put('$');
        p += 2;
      } else if (d == 'n' || d == 'N') {
        ok = w.lineEnd();
        p += 2;
      } else if (d == 'c' || d == 'C') {
        if (p[2] == 0) break;
        const int index = hexValue(p[2]);
        ok = w.colorSwitch(static_cast<u16>(index >= 0 ? index : 0));
        p += index >= 0 ? 3 : 2;
      } else if (d == '[') {
        Substitution s;
        const u16* next = readFields(p + 2, s);
        // Without an index the text ends with the lines completed so far.
        if (s.digits == 0) return;
        p = next;
        if (pValueList == nullptr || ulValueNum == 0) continue;
        const u64 last = ulValueNum - 1;
        u16 units[kWorkUnits];
        if (formatValue(s, pValueList[s.index < last ? s.index : last], units)) ok = emitValue(units, w);
      } else {
        p += 2;
      }
    } else if (c == '\r') {
      ok = w.lineEnd();
      p += p[1] == '\n' ? 2 : 1;
    } else if (c == '\n') {
      ok = w.lineEnd();
      ++p;
    } else {
      // The colour-switch unit belongs to the internal form only.
      if (c != kColorSwitch) ok = w.put(c);
      ++p;
    }
  }
  w.finalLineEnd();
}

}  // namespace ov
