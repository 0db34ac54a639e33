// The line reader the panel's configuration and script files share: words
// separated by blanks, '#' starting a comment, numbers in decimal or with
// "0x" in hexadecimal, and errors that name the line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/Types.h"

namespace vrpanel::text {

using Words = std::vector<std::string_view>;

// Calls `line` with the number (from 1) and the words of every line that
// has any. A line it refuses (false, with the reason in `why`) ends the reading:
// false, and `error` reads "line N: why".
bool forEachLine(std::string_view text, std::string* error,
                 const std::function<bool(u32 number, const Words& words, std::string* why)>& line);

// A whole number of at most `limit`, decimal or "0x" hexadecimal.
bool wholeNumber(std::string_view word, u32 limit, u32* out);
// A number from 0 to 1.
bool fraction(std::string_view word, f32* out);

// The text as it can be shown on a terminal: bytes outside printable ASCII,
// a backslash and a double quote are written as C escapes ("\x01", "\\",
// "\""), so a garbage file's bytes never reach the terminal raw.
std::string printable(std::string_view text);
// The word in double quotes, printable; past 40 bytes it is cut, with "..."
// after the closing quote.
std::string quoted(std::string_view word);

// Reads a whole file; false with the reason, headed by the file's printable
// name, when it cannot be read.
bool readFile(const std::string& path, std::string* out, std::string* error);

// Reads a file and applies `read` to its text. Every error is headed by the
// file's printable name, once: "FILE: line N: why", "FILE: not a file".
bool loadFile(const std::string& path, std::string* error,
              const std::function<bool(std::string_view text, std::string* error)>& read);

}  // namespace vrpanel::text
