// The text tools over "/proc" and command output, and the route table
// reader. Every tool writes into a fixed 512-byte buffer and never past it:
// an over-long field, line or result is refused with 3.
#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/platform/Platform.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_local.h"
#include "platform/arcade/lib/am_osinfo.h"
#include "platform/arcade/lib/am_osinfo_local.h"

namespace {

// Result codes of awk, grep, grepFile and pgrep. pspid and route_ese answer 0 or a negative number
// instead, so the two groups need different tests for failure.
constexpr int kFound = 0;
constexpr int kNotFound = 1;
constexpr int kNoFile = 2;
constexpr int kTooLong = 3;
// The longest field or line a tool passes on.
constexpr size_t kLongest = AM_OSINFO_TEXT_SIZE - 2;

// Newline counts as a blank, so awk numbers its fields through the whole text and not line by
// line.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// Fields count from 1 and a run of blanks is one separator: n = 3 on "eth0  00000000 0100A8C0"
// gives "0100A8C0". out is emptied before the other arguments are checked, so a caller that
// ignores the result still finds a terminated string.
int awk(int n, const char* text, char* out) {
  if (out == nullptr) return kNotFound;
  out[0] = '\0';
  if (n <= 0 || text == nullptr) return kNotFound;
  const char* p = text;
  for (int field = 1;; ++field) {
    while (*p != '\0' && isBlank(*p)) ++p;
    if (*p == '\0') return kNotFound;
    const char* start = p;
    while (*p != '\0' && !isBlank(*p)) ++p;
    if (field != n) continue;
    const size_t length = static_cast<size_t>(p - start);
    if (length > kLongest) {
      amDebugPrint(amOsinfoDebugLevel, "%s:%s: output overflow\n", AM_OSINFO_SOURCE, "awk");
      return kTooLong;
    }
    std::memcpy(out, start, length);
    out[length] = '\0';
    return kFound;
  }
}

// Joins the matching lines without their newlines: "eth0" on the text "eth0 a\nlo\neth0 b" gives
// "eth0 aeth0 b". The length limit applies to lines that do not match as well, and a refusal drops
// what was gathered before it.
int grep(const char* pattern, const char* text, char* out) {
  if (out == nullptr) return kNotFound;
  out[0] = '\0';
  if (pattern == nullptr || text == nullptr) return kNotFound;
  size_t total = 0;
  bool found = false;
  for (const char* line = text; *line != '\0';) {
    const char* end = std::strchr(line, '\n');
    const size_t length = end != nullptr ? static_cast<size_t>(end - line) : std::strlen(line);
    if (length > kLongest) {
      amDebugPrint(amOsinfoDebugLevel, "%s:%s: Err too long line %s\n", AM_OSINFO_SOURCE, "grep",
                   pattern);
      out[0] = '\0';
      return kTooLong;
    }
    // The view ends at the line's own end, so a pattern cannot match across two lines of the text.
    const std::string_view view(line, length);
    if (view.find(pattern) != std::string_view::npos) {
      // Equality is refused too, because the terminator needs the last byte of the buffer.
      if (total + length >= AM_OSINFO_TEXT_SIZE) {
        amDebugPrint(amOsinfoDebugLevel, "%s:%s: Err output overflow\n", AM_OSINFO_SOURCE, "grep");
        out[0] = '\0';
        return kTooLong;
      }
      std::memcpy(out + total, line, length);
      total += length;
      out[total] = '\0';
      found = true;
    }
    if (end == nullptr) break;
    line = end + 1;
  }
  return found ? kFound : kNotFound;
}

// Unlike grep, this keeps the newline of each match, since fgets leaves it in the buffer. Reading
// starts at the file's current position, and the file stays open for the caller to close.
int grepFile(const char* pattern, FILE* file, char* out) {
  if (out == nullptr) return kNotFound;
  out[0] = '\0';
  if (file == nullptr) return kNoFile;
  if (pattern == nullptr) return kNotFound;
  char line[AM_OSINFO_TEXT_SIZE];
  size_t total = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strstr(line, pattern) == nullptr) continue;
    const size_t length = std::strlen(line);
    if (total + length >= AM_OSINFO_TEXT_SIZE) {
      amDebugPrint(amOsinfoDebugLevel, "%s:%s: Err output overflow\n", AM_OSINFO_SOURCE,
                   "grepFile");
      out[0] = '\0';
      return kTooLong;
    }
    // The extra byte copies the terminator, which the next match then overwrites.
    std::memcpy(out + total, line, length + 1);
    total += length;
    found = true;
  }
  return found ? kFound : kNotFound;
}

// Writes one "pid command line" entry with a newline for each process whose command line contains
// name. It works in two passes: gather the numeric directory names, then read the command lines in
// sorted order.
int pgrep(const char* name, char* out) {
  if (out == nullptr) return kNotFound;
  out[0] = '\0';
  if (name == nullptr) return kNotFound;
  const std::string proc = amBackendPath("/proc");
  DIR* dir = opendir(proc.c_str());
  if (dir == nullptr) return kNotFound;
  std::vector<long> pids;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    // Testing the first character keeps out names such as "+5", which strtol would take; testing
    // the end keeps out names such as "12abc".
    if (entry->d_name[0] >= '0' && entry->d_name[0] <= '9' && *end == '\0' && pid > 0) {
      pids.push_back(pid);
    }
  }
  closedir(dir);
  // Lowest pid first, so the answer does not depend on the directory order.
  std::sort(pids.begin(), pids.end());
  size_t total = 0;
  bool found = false;
  for (long pid : pids) {
    std::string cmdline;
    const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
    // A process may end between the directory scan and this read, so a file that does not open is
    // passed over and does not end the search.
    if (!amOsinfoReadFile(path.c_str(), &cmdline, AM_OSINFO_TEXT_SIZE - 1)) continue;
    // The kernel separates the arguments with zero bytes. As blanks they let name match across
    // arguments and keep the entry one C string.
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (cmdline.find(name) == std::string::npos) continue;
    const std::string entry = std::to_string(pid) + " " + cmdline + "\n";
    // The list stops at the first entry that does not fit; the entries before it stay in out and
    // count as found.
    if (total + entry.size() >= AM_OSINFO_TEXT_SIZE) break;
    std::memcpy(out + total, entry.c_str(), entry.size() + 1);
    total += entry.size();
    found = true;
  }
  return found ? kFound : kNotFound;
}

// Answers -2 for a null out or pid 0, before out is touched, and -1 when the process file cannot
// be opened. Because the kernel ends each argument with a zero byte, the caller sees the first
// argument as the string. A process with an empty command line gives "" and 0.
int pspid(int pid, char* out) {
  if (out == nullptr || pid == 0) return -2;
  out[0] = '\0';
  const std::string path = amBackendPath(("/proc/" + std::to_string(pid) + "/cmdline").c_str());
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  if (std::fgets(out, static_cast<int>(AM_OSINFO_TEXT_SIZE), f) == nullptr) out[0] = '\0';
  std::fclose(f);
  out[std::strcspn(out, "\n")] = '\0';
  return 0;
}

// Copies the route table into out, which must hold AM_OSINFO_ROUTE_TEXT_SIZE bytes. A longer table
// is cut with a warning and still counts as success.
int route_ese(char* out) {
  if (out == nullptr) return -1;
  out[0] = '\0';
  std::string text;
  // One byte more than fits tells a longer table from one that just fits.
  if (!amOsinfoReadFile("/proc/net/route", &text, AM_OSINFO_ROUTE_TEXT_SIZE)) return -1;
  if (text.size() > AM_OSINFO_ROUTE_TEXT_SIZE - 1) {
    vud::Platform::diagnosis(vud::EL_WARNING,
                             "%s:%s: route table longer than %zu bytes; the rest is ignored\n",
                             AM_OSINFO_SOURCE, "route_ese", AM_OSINFO_ROUTE_TEXT_SIZE - 1);
    text.resize(AM_OSINFO_ROUTE_TEXT_SIZE - 1);
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return 0;
}

// Reads until the limit or the end of the data without asking for a size, as "/proc" files report
// none. A read error ends the loop like the end of the file, so true means that the file was
// opened. out is cleared even when the result is false.
bool amOsinfoReadFile(const char* platformPath, std::string* out, size_t limit) {
  out->clear();
  FILE* f = std::fopen(amBackendPath(platformPath).c_str(), "rb");
  if (f == nullptr) return false;
  char chunk[4096];
  while (out->size() < limit) {
    size_t n = std::fread(chunk, 1, std::min(sizeof chunk, limit - out->size()), f);
    if (n == 0) break;
    out->append(chunk, n);
  }
  std::fclose(f);
  return true;
}

// A null text gives an empty list. The table's heading line drops out because it does not contain
// "eth0".
std::vector<amRouteLine> amOsinfoParseRoutes(const char* text) {
  std::vector<amRouteLine> routes;
  std::string line;
  for (const char* p = text; p != nullptr && *p != '\0';) {
    const char* end = std::strchr(p, '\n');
    line.assign(p, end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p));
    p = end != nullptr ? end + 1 : nullptr;
    if (line.find("eth0") == std::string::npos) continue;
    std::replace(line.begin(), line.end(), '\t', ' ');
    u32 values[4];
    // Field numbers of destination, gateway, flags and mask, in the order of amRouteLine. For
    // "eth0 0000A8C0 00000000 0001 0 0 0 00FFFFFF" they pick 0x0000A8C0, 0, 1 and 0x00FFFFFF.
    constexpr int kFields[4] = {2, 3, 4, 8};
    bool ok = true;
    for (int i = 0; ok && i < 4; ++i) {
      char field[AM_OSINFO_TEXT_SIZE];
      char* fieldEnd = nullptr;
      ok = awk(kFields[i], line.c_str(), field) == kFound;
      if (ok) values[i] = static_cast<u32>(std::strtoul(field, &fieldEnd, 16));
      // The order matters: when awk fails, fieldEnd is still null and must not be read. A field
      // with anything after its hexadecimal digits rejects the line.
      ok = ok && *fieldEnd == '\0';
    }
    if (ok) routes.push_back({values[0], values[1], values[2], values[3]});
  }
  return routes;
}

// On failure the caller's list stays as it was; on success it is replaced, not added to.
bool amOsinfoReadRoutes(std::vector<amRouteLine>* out) {
  char text[AM_OSINFO_ROUTE_TEXT_SIZE];
  if (route_ese(text) != 0) return false;
  *out = amOsinfoParseRoutes(text);
  return true;
}
