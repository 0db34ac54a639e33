/*
 * Reads small text files and takes them apart into lines, words and numbers, with messages fit for
 * a terminal. loadFile reads the whole file into a string and passes it to the caller's function,
 * which can use forEachLine to go through it. Words are views into that string, so they must not
 * be kept after loadFile returns. The number readers write their result only on success.
 */
#include "platform/arcade/panel/PanelText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

namespace vrpanel::text {

namespace {

// Configuration and script files are a few lines long; anything far larger
// is not one of them.
constexpr off_t kMaxFileBytes = 1 << 20;
// A word longer than any name of these files is shown cut to this many bytes.
constexpr size_t kQuotedBytes = 40;

// The carriage return counts as a blank, so lines ending in CR LF give the same words as lines
// ending in LF.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// A '#' starts a comment only where a word would begin: "5 # coin" gives one word, while "5#coin"
// is a single word with the '#' in it.
Words split(std::string_view line) {
  Words words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size() || line[at] == '#') break;
    size_t end = at;
    while (end < line.size() && !isBlank(line[end])) ++end;
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

bool forEachLine(std::string_view text, std::string* error,
                 const std::function<bool(u32 number, const Words& words, std::string* why)>& line) {
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    const size_t end = text.find('\n');
    const std::string_view one = text.substr(0, end);
    // The last line may lack its newline; the rest then becomes empty and the loop ends.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const Words words = split(one);
    if (words.empty()) continue;
    std::string why;
    if (!line(static_cast<u32>(number), words, &why)) {
      *error = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }
  return true;
}

// The whole word must be a number: "0x1F" gives 31, "12a" is refused because reading stops before
// the end. "0x" alone keeps its prefix, is read as decimal and stops at the x. A value too large
// for 32 bits fails through `ec`, before the limit matters.
bool wholeNumber(std::string_view word, u32 limit, u32* out) {
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    word.remove_prefix(2);
    base = 16;
  }
  if (word.empty() || word[0] == '+' || word[0] == '-') return false;
  u32 value = 0;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
  if (ec != std::errc() || end != word.data() + word.size() || value > limit) return false;
  *out = value;
  return true;
}

// The fixed format takes no exponent, so "1e-1" is refused at the e. from_chars also reads "nan"
// and "inf", which isfinite turns away.
bool fraction(std::string_view word, f32* out) {
  if (word.empty() || word[0] == '+' || word[0] == '-') return false;
  f32 value = 0;
  const auto [end, ec] =
      std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::fixed);
  if (ec != std::errc() || end != word.data() + word.size() || !std::isfinite(value) ||
      value < 0.0f || value > 1.0f) {
    return false;
  }
  *out = value;
  return true;
}

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // A plain char may be negative from 0x80 up, which would give a negative index into kHex. Byte
    // 0x1B comes out as \x1b.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// Cuts before escaping, so an escape is never split; the result can be longer than 40 characters.
std::string quoted(std::string_view word) {
  if (word.size() <= kQuotedBytes) return '"' + printable(word) + '"';
  return '"' + printable(word.substr(0, kQuotedBytes)) + "\"...";
}

bool readFile(const std::string& path, std::string* out, std::string* error) {
  const std::string name = printable(path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = name + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  std::string why;
  // Asks about the open descriptor, not the path, so the answer is about the very file that is
  // read. A directory can be opened too and is refused here.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = name + ": not a file";
  } else if (st.st_size > kMaxFileBytes) {
    why = name + ": too large (" + std::to_string(st.st_size) + " bytes)";
  } else {
    out->assign(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < out->size()) {
      const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
      // A signal interrupted the read before it brought anything, so it is tried again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    // Drops the zero bytes that were never filled when the file became shorter after fstat.
    out->resize(got);
  }
  ::close(fd);
  if (!why.empty()) {
    *error = why;
    return false;
  }
  return true;
}

// readFile puts the name before its own errors, so it is added here only to the errors of `read`.
bool loadFile(const std::string& path, std::string* error,
              const std::function<bool(std::string_view text, std::string* error)>& read) {
  std::string contents;
  if (!readFile(path, &contents, error)) return false;
  if (!read(contents, error)) {
    *error = printable(path) + ": " + *error;
    return false;
  }
  return true;
}

}  // namespace vrpanel::text
