/*
 * Walks a preload list text once, line by line, and stops at the first fault, handing its line
 * number and reason back through one helper. An entry's id, name length, list count and bank match
 * are tested in that order, so a line with several faults reports the earliest.
 */
#include "tools/dataset/PreloadSet.h"

#include <array>

namespace dataset {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

bool failPreloadSet(std::string* error, int line, const std::string& why) {
  *error = std::to_string(line) + ": " + why;
  return false;
}

}  // namespace

bool checkPreloadLists(const std::string& text, const std::vector<std::string>& bankNames, std::string* error) {
  std::array<int, kPreloadListNum> sizes{};
  int lineNumber = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    ++lineNumber;
    size_t i = 0;
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#') continue;
    int id = 0;
    size_t digits = 0;
    // Three digits at most keep the id from overflowing: "007" is list 7, while "0007" leaves a
    // digit unread and fails below.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 3) {
      id = id * 10 + (line[i++] - '0');
      ++digits;
    }
    if (digits == 0 || id >= kPreloadListNum || (i < line.size() && !isBlank(line[i]))) {
      return failPreloadSet(error, lineNumber, "no list id 0-39");
    }
    while (i < line.size() && isBlank(line[i])) ++i;
    size_t last = line.size();
    while (last > i && isBlank(line[last - 1])) --last;
    const std::string name = line.substr(i, last - i);
    if (name.empty()) return failPreloadSet(error, lineNumber, "no file name");
    if (name.size() >= kPreloadNameSize) return failPreloadSet(error, lineNumber, "file name too long");
    // Counted before the test, so entry 254 passes and 255 fails; a list's lines may lie scattered
    // through the text.
    if (++sizes[id] > kPreloadListSize)
      return failPreloadSet(error, lineNumber, "list " + std::to_string(id) + " is full");
    int hits = 0;
    // A bank name listed twice counts as two hits, and so fails.
    for (const std::string& bankName : bankNames) hits += bankName.find(name) != std::string::npos ? 1 : 0;
    if (hits != 1) {
      return failPreloadSet(error, lineNumber,
                            name + (hits == 0 ? " is in no bank" : " is in " + std::to_string(hits) + " bank files"));
    }
  }
  return true;
}

}  // namespace dataset
