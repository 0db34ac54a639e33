/*
 * Opens, measures and reads files through stdio, with every opened name going through
 * createFullPathFileName to get the current prefix. The prefix and the work directory source are
 * process-wide statics: install the source, call changeDirectory, then open files. Path building
 * and splitting share joinOut, which checks the length before it copies. An _sFileInfo holds its
 * stream from openFile until closeFile, and the caller must make that second call.
 */
#include "engine/core/Storage.h"

#include <cstring>

#include "engine/core/Debug.h"

namespace ov {

char _sStorage::g_current_dir[kPathSize] = {};

namespace {

_sStorage::WorkDirectorySource g_workDirectorySource = nullptr;

// Writes head then tail and a terminating zero into out when they fit;
// otherwise out becomes empty and the console says which operation refused.
bool joinOut(char* out, size_t outSize, const char* head, size_t headLength, const char* tail,
             size_t tailLength, const char* operation) {
  if (out == nullptr || outSize == 0) return false;
  // Equality is refused too, because the terminating zero needs a byte: a 5-byte prefix and a
  // 5-byte name need outSize 11.
  if (headLength + tailLength >= outSize) {
    out[0] = '\0';
    _sDebug::putConsole("[_sStorage] %s: name too long (%zu bytes, room for %zu).", operation,
                        headLength + tailLength, outSize - 1);
    return false;
  }
  // memmove allows overlap, so getFileName can shorten a path inside its own buffer.
  std::memmove(out, head, headLength);
  std::memmove(out + headLength, tail, tailLength);
  out[headLength + tailLength] = '\0';
  return true;
}

// The position just after the last separator of path, or path itself.
const char* afterLastSeparator(const char* path) {
  // Both separators count wherever they are mixed: "a/b\c.txt" gives "c.txt", and "dir/" gives an
  // empty name.
  const char* rest = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') rest = p + 1;
  }
  return rest;
}

// Opens prefix + name, or reports why the name was refused.
std::FILE* openPrefixed(const char* name) {
  if (name == nullptr) return nullptr;
  char full[_sStorage::kPathSize];
  if (!_sStorage::createFullPathFileName(full, sizeof full, name)) return nullptr;
  return std::fopen(full, "r");
}

}  // namespace

bool _sStorage::openFile(const char* name, _sFileInfo* info) {
  if (info == nullptr) return false;
  info->fp = openPrefixed(name);
  return info->fp != nullptr;
}

void _sStorage::closeFile(_sFileInfo* info) {
  if (info == nullptr || info->fp == nullptr) return;
  std::fclose(info->fp);
  info->fp = nullptr;
}

bool _sStorage::existFile(const char* name) {
  std::FILE* fp = openPrefixed(name);
  if (fp == nullptr) return false;
  std::fclose(fp);
  return true;
}

u32 _sStorage::readFile(_sFileInfo* info, void* buffer, u32 length) {
  if (info == nullptr || info->fp == nullptr || (buffer == nullptr && length != 0)) return 0;
  // A request for 0 bytes also returns 0, so that result alone does not tell failure from an empty
  // read.
  return std::fread(buffer, 1, length, info->fp) == length ? length : 0;
}

void _sStorage::seekFile(_sFileInfo*, u32) {}

u32 _sStorage::getFileSize(_sFileInfo* info) {
  if (info == nullptr || info->fp == nullptr) return 0;
  // The size is the offset at the end of the stream, so the position is saved first and put back
  // before the result is judged.
  long position = std::ftell(info->fp);
  if (position < 0 || std::fseek(info->fp, 0, SEEK_END) != 0) return 0;
  long size = std::ftell(info->fp);
  std::fseek(info->fp, position, SEEK_SET);
  if (size < 0) return 0;
  if (static_cast<unsigned long>(size) > 0xffffffffu) {
    _sDebug::putConsole("[_sStorage] getFileSize: %ld bytes is too large.", size);
    return 0;
  }
  return static_cast<u32>(size);
}

bool _sStorage::changeDirectory(const char* name) {
  if (g_workDirectorySource == nullptr) {
    _sDebug::putConsole("[_sStorage] changeDirectory: no work directory is known.");
    return false;
  }
  const char* work = g_workDirectorySource();
  // Built in a local buffer so that a refused name leaves g_current_dir as it was. Work directory
  // "/opt" and name "data" give "/opt/data/"; whether that directory exists is not checked.
  char prefix[kPathSize];
  int length = std::snprintf(prefix, sizeof prefix, "%s/%s/", work != nullptr ? work : "",
                             name != nullptr ? name : "");
  // snprintf returns the length the whole text needs, so a value of sizeof prefix or more means it
  // was cut.
  if (length < 0 || static_cast<size_t>(length) >= sizeof prefix) {
    _sDebug::putConsole("[_sStorage] changeDirectory: directory name too long.");
    return false;
  }
  std::memcpy(g_current_dir, prefix, static_cast<size_t>(length) + 1);
  return true;
}

bool _sStorage::createFullPathFileName(char* out, size_t outSize, const char* name) {
  if (name == nullptr) name = "";
  return joinOut(out, outSize, g_current_dir, std::strlen(g_current_dir), name, std::strlen(name),
                 "createFullPathFileName");
}

bool _sStorage::getFileName(char* out, size_t outSize, const char* path) {
  if (path == nullptr) path = "";
  const char* name = afterLastSeparator(path);
  return joinOut(out, outSize, name, std::strlen(name), "", 0, "getFileName");
}

bool _sStorage::getPath(char* out, size_t outSize, const char* path) {
  if (path == nullptr) path = "";
  // The distance to the file name is the directory's length, separator included: 4 for
  // "dir/a.txt", 0 for "a.txt".
  return joinOut(out, outSize, path, static_cast<size_t>(afterLastSeparator(path) - path), "", 0,
                 "getPath");
}

void _sStorage::setWorkDirectorySource(WorkDirectorySource source) { g_workDirectorySource = source; }

}  // namespace ov
