/*
 * Turns BDF font text and kerning lists into the plain structs the font builder takes. Lines hands
 * out one line at a time and counts them, so that errors can name the place. For a face,
 * BdfReader::read dispatches on each line's first word and passes control to readGlyph at
 * STARTCHAR, which passes it to readBitmap for the pixel rows. The three share one Lines cursor,
 * so each continues where the other stopped. Numeric fields go through parseNumber, which applies
 * the caller's range.
 */
#include "engine/text/tesmir/tools/BdfFace.h"

#include <sstream>

namespace ov::mfo {

namespace {

constexpr s64 kMaxSide = 8192;
// Bounds box sizes, offsets and advances to about a million either way, so sums such as height
// plus offset still fit in s32.
constexpr s64 kMaxOffset = 1 << 20;

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The lines of a text, each without its line end.
class Lines {
 public:
  explicit Lines(const std::string& text) : m_text(text) {}
  bool next(std::string* line) {
    // A final line without '\n' is still returned. A '\n' at the very end of the text does not
    // produce an extra empty line.
    if (m_at >= m_text.size()) return false;
    size_t end = m_text.find('\n', m_at);
    if (end == std::string::npos) end = m_text.size();
    *line = m_text.substr(m_at, end - m_at);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    m_at = end + 1;
    ++m_number;
    return true;
  }
  int number() const { return m_number; }

 private:
  // Held by reference, so the text must outlive the Lines object.
  const std::string& m_text;
  size_t m_at = 0;
  int m_number = 0;
};

// Reads `count` numbers after the keyword into out; false when they are
// missing or out of range.
bool numbers(const std::vector<std::string>& w, size_t count, s64 min, s64 max, s64* out) {
  // The keyword itself is w[0], hence the extra one. Words beyond count are ignored, which is how
  // DWIDTH can be read for dx alone.
  if (w.size() < count + 1) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!parseNumber(w[i + 1], min, max, &out[i])) return false;
  }
  return true;
}

class BdfReader {
 public:
  BdfReader(const std::string& text, Face* face, std::string* error) : m_lines(text), m_face(face), m_error(error) {}

  // Clears the face, then fills it keyword by keyword until ENDFONT. Ascent and descent are
  // settled only there, so the box and the properties may come in either order.
  bool read() {
    *m_face = Face{};
    std::string line;
    std::vector<std::string> w;
    if (!nextWords(&w) || w[0] != "STARTFONT") return fail("the text does not begin with STARTFONT");
    bool haveBox = false, haveAscent = false, haveDescent = false;
    s64 box[4] = {};
    while (nextWords(&w)) {
      const std::string& key = w[0];
      if (key == "FONT") {
        m_face->name = w.size() > 1 ? w[1] : "";
      } else if (key == "SIZE") {
        s64 point = 0;
        if (!numbers(w, 1, 0, 0xFFFF, &point)) return fail("SIZE needs a point size of 0 to 65535");
        m_face->point = static_cast<u32>(point);
      } else if (key == "FONTBOUNDINGBOX") {
        if (!numbers(w, 4, -kMaxOffset, kMaxOffset, box)) return fail("FONTBOUNDINGBOX needs four numbers");
        haveBox = true;
      } else if (key == "FONT_ASCENT" || key == "FONT_DESCENT") {
        s64 v = 0;
        if (!numbers(w, 1, -kMaxOffset, kMaxOffset, &v)) return fail(key + " needs a number");
        (key == "FONT_ASCENT" ? m_face->ascent : m_face->descent) = static_cast<s32>(v);
        (key == "FONT_ASCENT" ? haveAscent : haveDescent) = true;
      } else if (key == "DWIDTH") {
        // Kept in a member because readGlyph starts each later glyph from it. Glyphs already read
        // are not changed.
        if (!numbers(w, 1, -kMaxOffset, kMaxOffset, &m_defaultAdvance)) return fail("DWIDTH needs a number");
        m_haveDefaultAdvance = true;
      } else if (key == "STARTCHAR") {
        // Consumes everything up to ENDCHAR, so this loop resumes after the glyph. On failure the
        // error text is already set.
        if (!readGlyph()) return false;
      } else if (key == "ENDFONT") {
        // For "FONTBOUNDINGBOX 8 16 0 -4" the ascent becomes 16 - 4 = 12 and the descent 4.
        if (!haveAscent) m_face->ascent = static_cast<s32>(box[1] + box[3]);
        if (!haveDescent) m_face->descent = static_cast<s32>(-box[3]);
        // Without a box, one of the two keywords alone is not enough, as the other value would
        // come from the zeroed box.
        if (!haveBox && !(haveAscent && haveDescent)) {
          return fail("the face gives neither FONT_ASCENT and FONT_DESCENT nor FONTBOUNDINGBOX");
        }
        return true;
      }
    }
    return fail("the text ends before ENDFONT");
  }

 private:
  // The next line that holds a keyword other than COMMENT.
  bool nextWords(std::vector<std::string>* w) {
    std::string line;
    while (m_lines.next(&line)) {
      *w = words(line);
      // Callers read w[0] straight after a true result, so blank lines must be dropped here.
      if (!w->empty() && (*w)[0] != "COMMENT") return true;
    }
    return false;
  }

  // Reads one glyph from the line after STARTCHAR up to ENDCHAR. The have flags let the keywords
  // come in any order, except that BITMAP needs BBX first to know its row count and width.
  bool readGlyph() {
    FaceGlyph g;
    bool skip = false, haveCode = false, haveBox = false, haveAdvance = m_haveDefaultAdvance;
    g.advance = static_cast<s32>(m_defaultAdvance);
    std::vector<std::string> w;
    while (nextWords(&w)) {
      const std::string& key = w[0];
      if (key == "ENCODING") {
        s64 code = 0;
        if (!numbers(w, 1, -1, 0x7FFFFFFF, &code)) return fail("ENCODING needs a code");
        // A skipped glyph is still read and checked in full, so an error inside it fails the face.
        skip = code < 0;
        g.code = code < 0 ? 0 : static_cast<u32>(code);
        haveCode = true;
      } else if (key == "DWIDTH") {
        s64 advance = 0;
        if (!numbers(w, 1, -kMaxOffset, kMaxOffset, &advance)) return fail("DWIDTH needs a number");
        g.advance = static_cast<s32>(advance);
        haveAdvance = true;
      } else if (key == "BBX") {
        s64 v[4] = {};
        // The shared range admits negative and very large values for all four numbers, so the two
        // sides need their own limits.
        if (!numbers(w, 4, -kMaxOffset, kMaxOffset, v) || v[0] < 0 || v[0] > kMaxSide || v[1] < 0 || v[1] > kMaxSide) {
          return fail("BBX needs a width and height of 0 to 8192 and two offsets");
        }
        g.width = static_cast<u32>(v[0]);
        g.height = static_cast<u32>(v[1]);
        g.left = static_cast<s32>(v[2]);
        g.bottom = static_cast<s32>(v[3]);
        // Pixels read under an earlier BBX no longer match the new size, so a further BITMAP is
        // needed.
        g.pixels.clear();
        haveBox = true;
      } else if (key == "BITMAP") {
        if (!haveBox) return fail("BITMAP before BBX");
        if (!readBitmap(&g)) return false;
      } else if (key == "ENDCHAR") {
        if (!haveCode) return fail("a glyph without ENCODING");
        if (!haveAdvance) return fail("a glyph without DWIDTH");
        if (!haveBox) return fail("a glyph without BBX");
        // An image with a zero side passes without BITMAP, since both counts are 0.
        if (g.pixels.size() != static_cast<size_t>(g.width) * g.height) return fail("a glyph without BITMAP");
        if (!skip) m_face->glyphs.push_back(std::move(g));
        return true;
      } else if (key == "STARTCHAR" || key == "ENDFONT") {
        return fail(key + " inside a glyph");
      }
    }
    return fail("the text ends inside a glyph");
  }

  // The rows grow the image as they arrive, so a hostile BBX costs no more
  // memory than the text gives rows for.
  bool readBitmap(FaceGlyph* g) {
    // Rows are padded to whole bytes of two digits: a width of 9 takes 2 bytes, so 4 digits.
    const size_t digits = (g->width + 7) / 8 * 2;
    g->pixels.clear();
    std::string line;
    for (u32 y = 0; y < g->height; ++y) {
      // Takes raw lines rather than nextWords, so a blank or COMMENT line among the rows is an
      // error and not passed over.
      if (!m_lines.next(&line)) return fail("the text ends inside a BITMAP");
      const std::vector<std::string> w = words(line);
      if (w.size() != 1 || w[0].size() < digits) {
        return fail("a BITMAP row needs " + std::to_string(digits) + " hex digits");
      }
      // Checks the whole row first, so the nibble below cannot be -1. Digits past the needed count
      // must be valid too but are otherwise ignored.
      for (char c : w[0]) {
        if (hexDigit(c) < 0) return fail("a BITMAP row holds a character that is not a hex digit");
      }
      for (u32 x = 0; x < g->width; ++x) {
        const int nibble = hexDigit(w[0][x / 4]);
        // Each digit holds four pixels, highest bit leftmost. For x = 5 this takes digit 1 and
        // shifts by 2; a digit A (1010) gives 0 there.
        g->pixels.push_back(static_cast<u8>((nibble >> (3 - x % 4)) & 1));
      }
    }
    return true;
  }

  // Returns false so callers can return its result directly. The number is that of the last line
  // taken from m_lines.
  bool fail(const std::string& why) {
    *m_error = "line " + std::to_string(m_lines.number()) + ": " + why;
    return false;
  }

  Lines m_lines;
  Face* m_face;
  std::string* m_error;
  s64 m_defaultAdvance = 0;
  bool m_haveDefaultAdvance = false;
};

}  // namespace

bool parseNumber(const std::string& text, s64 min, s64 max, s64* value) {
  size_t at = 0;
  bool negative = false;
  int base = 10;
  // The size test requires a digit after the prefix. A bare "0x" falls through to decimal and
  // fails at the 'x'.
  if (text.size() > 2 && (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0 ||
                          text.compare(0, 2, "U+") == 0 || text.compare(0, 2, "u+") == 0)) {
    base = 16;
    at = 2;
  } else if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    at = 1;
  }
  if (at >= text.size()) return false;
  s64 v = 0;
  for (; at < text.size(); ++at) {
    const int d = hexDigit(text[at]);
    // hexDigit also accepts a to f, so the base test is what rejects letters in a decimal number.
    if (d < 0 || d >= base) return false;
    v = v * base + d;
    // Stopping at 2^40 inside the loop keeps v * base + d far from overflowing s64, however many
    // digits follow.
    if (v > (s64{1} << 40)) return false;
  }
  if (negative) v = -v;
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

bool readBdf(const std::string& text, Face* face, std::string* error) { return BdfReader(text, face, error).read(); }

// Strips comments, then expects exactly three words a line. On an error the pairs from earlier
// lines stay in the list. Repeated pairs are accepted here and refused by FontBuilder::build.
bool readKerning(const std::string& text, std::vector<KerningPair>* pairs, std::string* error) {
  pairs->clear();
  Lines lines(text);
  std::string line;
  while (lines.next(&line)) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    s64 first = 0, second = 0, amount = 0;
    if (w.size() != 3 || !parseNumber(w[0], 0, 0xFFFF, &first) || !parseNumber(w[1], 0, 0xFFFF, &second) ||
        !parseNumber(w[2], INT32_MIN, INT32_MAX, &amount)) {
      *error = "line " + std::to_string(lines.number()) + ": a pair is FIRST SECOND AMOUNT, codes up to 0xFFFF";
      return false;
    }
    pairs->push_back({static_cast<u32>(first), static_cast<u32>(second), static_cast<s32>(amount)});
  }
  return true;
}

}  // namespace ov::mfo
