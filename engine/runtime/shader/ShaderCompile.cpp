// _sShaderManager: profiles, macro prologues, compiling and the
// compiled-program cache.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

#include "engine/core/Debug.h"
#include "engine/core/Storage.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

namespace {

// Bit 0 of the flag silences the report of the chosen profiles; chooseProfile prints its errors
// regardless.
bool compilesQuietly() { return (_sShaderManagerBase::flag & 1) != 0; }

// The macro lines, each as "(0)" and "(1)".
struct MacroLine {
  const char* off;
  const char* on;
};
// Makes both forms of one macro line, so that choosing a value is choosing a pointer and no text
// is formatted at run time.
#define OV_MACRO(name) {"#define\t" #name "\t(0)\n", "#define\t" #name "\t(1)\n"}
constexpr const char* kFixedMacros[] = {"#define\tMODE_CREATE_FROM_MEMORY\t(1)\n", "#define\tMODE_GL\t\t\t(1)\n"};
// An entry's position is its bit number in Profile::macros: MODE_ARBVP1 is entry 6, and
// CG_PROFILE_ARBVP1 carries 1u << 6. Inserting or moving a line here means changing the masks in
// kProfiles.
constexpr MacroLine kVertexMacros[] = {OV_MACRO(MODE_VS_1_1), OV_MACRO(MODE_VS_2_0), OV_MACRO(MODE_VS_2_X),
                                       OV_MACRO(MODE_VP40),   OV_MACRO(MODE_VP30),   OV_MACRO(MODE_VP20),
                                       OV_MACRO(MODE_ARBVP1)};
// Numbered from 0 separately from the vertex lines, so the same bit means another macro here: bit
// 5 is MODE_FP40, while among the vertex lines it is MODE_VP20.
constexpr MacroLine kPixelMacros[] = {OV_MACRO(MODE_PS_1_1), OV_MACRO(MODE_PS_1_2), OV_MACRO(MODE_PS_1_3),
                                      OV_MACRO(MODE_PS_2_0), OV_MACRO(MODE_PS_2_X), OV_MACRO(MODE_FP40),
                                      OV_MACRO(MODE_FP30),   OV_MACRO(MODE_FP20),   OV_MACRO(MODE_ARBFP1)};
#undef OV_MACRO

// The profiles the manager knows: the description its report gives and the
// macro lines (bits over kVertexMacros or kPixelMacros) it sets to (1).
struct Profile {
  CGprofile profile;
  bool vertex;
  const char* description;
  u16 macros;
};
// profile | vertex | description | macro bits
constexpr Profile kProfiles[] = {
    {CG_PROFILE_VP40, true, "CG_PROFILE_VP40 [ Vertex OpenGL NV40 Vertex program ]", 1u << 3},
    {CG_PROFILE_VP30, true, "CG_PROFILE_VP30 [ Vertex OpenGL NV30 Vertex program ]", 1u << 4},
    {CG_PROFILE_VP20, true, "CG_PROFILE_VP20 [ Vertex OpenGL NV2X Vertex program ]", 1u << 5},
    {CG_PROFILE_ARBVP1, true, "CG_PROFILE_ARBVP1 [ Vertex OpenGL ARB Vertex program ]", 1u << 6},
    {CG_PROFILE_FP40, false, "CG_PROFILE_FP40 [ Fragment OpenGL NV40 Fragment program ]", 1u << 5},
    {CG_PROFILE_FP30, false, "CG_PROFILE_FP30 [ Fragment OpenGL NV30 Fragment program ]", 1u << 1 | 1u << 6},
    {CG_PROFILE_FP20, false, "CG_PROFILE_FP20 [ Fragment OpenGL NV2X Fragment program ]", 1u << 7},
    {CG_PROFILE_ARBFP1, false, "CG_PROFILE_ARBFP1 [ Fragment OpenGL ARB Fragment program ]", 1u << 8},
};

// Both the profile and its kind must match. Null for a profile the table lacks, which includes the
// 0 that pickProfile returns when nothing is supported.
const Profile* findProfile(CGprofile profile, bool vertex) {
  for (const Profile& p : kProfiles) {
    if (p.profile == profile && p.vertex == vertex) {
      return &p;
    }
  }
  return nullptr;
}

// Keeps `profile` when the layer supports it, else the first supported
// candidate of its kind (in table order), else 0.
CGprofile pickProfile(CGprofile profile, bool vertex) {
  // 0 means that no profile was asked for; the search then starts from the NV40 one of the kind.
  if (profile == 0) {
    profile = vertex ? CG_PROFILE_VP40 : CG_PROFILE_FP40;
  }
  if (cgGLIsProfileSupported(profile) != 0) {
    return profile;
  }
  // The order of kProfiles is the order of preference: within each kind NV40 is tried first and
  // the ARB profile last.
  for (const Profile& p : kProfiles) {
    if (p.vertex == vertex && cgGLIsProfileSupported(p.profile) != 0) {
      return p.profile;
    }
  }
  return 0;
}

// Writes one line for each table entry at out and returns the place after the last, so calls can
// be chained. Bit i of `on` selects the "(1)" form of entry i: with 1u << 3 only entry 3 is set to
// 1. The caller's array must have room for N pointers.
template <size_t N>
const char** appendMacros(const char** out, const MacroLine (&lines)[N], u16 on) {
  for (size_t i = 0; i < N; ++i) {
    *out++ = (on >> i & 1) != 0 ? lines[i].on : lines[i].off;
  }
  return out;
}

// A path formed into a 1024-byte buffer; false (reported) when it does not fit.
bool formPath(char* out, const char* what, const char* a, const char* b) {
  const int n = std::snprintf(out, _sShaderManager::kPathSize, "%s%s", a, b);
  // snprintf returns the full length without the closing zero, so a result equal to kPathSize
  // already means that the path was cut.
  if (n < 0 || static_cast<u32>(n) >= _sShaderManager::kPathSize) {
    _sDebug::putConsole("[_sShaderManager] err: the %s path [%.64s...] passes %u bytes.", what, a,
                        _sShaderManager::kPathSize);
    out[0] = 0;
    return false;
  }
  return true;
}

// strnlen looks at no more than kPathSize bytes, so an overlong path is refused without being read
// to its end.
bool fits(const char* path) { return path != nullptr && strnlen(path, _sShaderManager::kPathSize) < _sShaderManager::kPathSize; }

// Times are in whole seconds. On failure *seconds keeps its value, so the return value has to be
// looked at first.
bool modificationTime(const char* path, s64* seconds) {
  struct stat st;
  if (path == nullptr || ::stat(path, &st) != 0) {
    return false;
  }
  *seconds = static_cast<s64>(st.st_mtime);
  return true;
}

// The whole file into a new zero-terminated buffer, its size taken through
// the storage layer from the same open stream. Null for a file that does not
// open, is empty or reads short.
std::unique_ptr<char[]> readWhole(const char* path, u32* size) {
  _sFileInfo info;
  info.fp = std::fopen(path, "rb");
  if (info.fp == nullptr) {
    return nullptr;
  }
  *size = _sStorage::getFileSize(&info);
  std::unique_ptr<char[]> text;
  if (*size > 0) {
    // The added byte and the zero fill of "()" supply the closing zero; fread writes only the
    // first *size bytes.
    text.reset(new (std::nothrow) char[static_cast<size_t>(*size) + 1]());
    if (text != nullptr && std::fread(text.get(), 1, *size, info.fp) != *size) {
      text.reset();
    }
  }
  _sStorage::closeFile(&info);
  return text;
}

// The assembled text: a fixed buffer that refuses what does not fit.
class TextBuffer {
 public:
  // The allocation may fail, so valid() has to be asked before anything is appended. The buffer is
  // not cleared either: text() is a C string only after terminate().
  TextBuffer() : m_text(new (std::nothrow) char[_sShaderManager::kTextSize]) {}
  bool valid() const { return m_text != nullptr; }
  const char* text() const { return m_text.get(); }
  u32 length() const { return m_length; }
  // Room is kept for the closing zero.
  bool append(const char* bytes, u32 n) {
    // m_length stays below kTextSize, so the subtraction cannot wrap. With 10 bytes left, 9 are
    // accepted and 10 refused, which leaves the byte for the zero.
    if (n >= _sShaderManager::kTextSize - m_length) {
      return false;
    }
    std::memcpy(m_text.get() + m_length, bytes, n);
    m_length += n;
    return true;
  }
  // Appends the whole file; false when it does not open, reads short or
  // does not fit.
  bool appendFile(const char* path, bool* tooLong) {
    _sFileInfo info;
    info.fp = std::fopen(path, "rb");
    if (info.fp == nullptr) {
      return false;
    }
    const u32 size = _sStorage::getFileSize(&info);
    bool read = false;
    if (size >= _sShaderManager::kTextSize - m_length) {
      *tooLong = true;
    } else {
      // After a short read m_length stays put, so the partial bytes do not count as text. An empty
      // file counts as read and adds nothing.
      read = std::fread(m_text.get() + m_length, 1, size, info.fp) == size;
      m_length += read ? size : 0;
    }
    _sStorage::closeFile(&info);
    return read;
  }
  void terminate() { m_text[m_length] = 0; }

 private:
  std::unique_ptr<char[]> m_text;
  u32 m_length = 0;
};

// The "//#version" value at `text` (length bytes): 0 when the marker is not
// there. Reading stops at the first non-hexadecimal character.
u32 versionMarker(const char* text, u32 length) {
  // Blanks after the marker are passed over and the digits are read as hexadecimal: "//#version
  // 1A2" gives 0x1A2, which is 418. A marker without digits also gives 0.
  constexpr char kMarker[] = "//#version";
  constexpr u32 kMarkerLength = sizeof(kMarker) - 1;
  if (length < kMarkerLength || std::memcmp(text, kMarker, kMarkerLength) != 0) {
    return 0;
  }
  u32 i = kMarkerLength;
  while (i < length && (text[i] == ' ' || text[i] == '\t')) ++i;
  u64 value = 0;
  for (; i < length; ++i) {
    const char c = text[i];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<u64>(digit);
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;  // any larger value mismatches all the same
  }
  return static_cast<u32>(value);
}

bool writeErrorDump(const char* path, const TextBuffer& text) {
  std::FILE* f = std::fopen("err.cg", "wb");
  if (f == nullptr) {
    _sDebug::putConsole("[_sShaderManager] err: can not open [err.cg].");
    return false;
  }
  _sDebug::putConsole("[_sShaderManager] err: can not compile [err.cg].");
  constexpr const char* kStars = "// *********************************************************************** \n";
  std::fputs(kStars, f);
  std::fputs("//                 This file was generated by ovSDK2.                      \n", f);
  std::fputs("//                                                                         \n", f);
  std::fprintf(f, "//   orig src: %s \n", path);
  std::fputs(kStars, f);
  std::fputs("\n\n", f);
  std::fwrite(text.text(), 1, text.length(), f);
  return std::fclose(f) == 0;
}

}  // namespace

// Has the signature of a Cg error callback; compileShader installs it once a program has been
// created. It prints nothing when there is no error or no text for it.
void sCgErrorCallbackFunc() {
  const CGerror error = cgGetError();
  const char* text = error != CG_NO_ERROR ? cgGetErrorString(error) : nullptr;
  if (text != nullptr && *text != 0) {
    _sDebug::putConsole("err: cg err[%s]", text);
  }
}

// Replaces both profile fields by ones the layer supports, or by 0. The macro getters read these
// fields, so the profiles have to be chosen before the macro lists are made.
void _sShaderManager::chooseProfile() {
  vertexProfile = pickProfile(vertexProfile, true);
  fragmentProfile = pickProfile(fragmentProfile, false);
  for (bool vertex : {true, false}) {
    const CGprofile chosen = vertex ? vertexProfile : fragmentProfile;
    const char* kind = vertex ? "vertex" : "fragment";
    if (chosen == 0) {
      _sDebug::putConsole("err: can nof find %s profile.", kind);
    } else if (!compilesQuietly()) {
      const Profile* p = findProfile(chosen, vertex);
      // pickProfile keeps a supported profile even when kProfiles has no entry for it; such a
      // profile is reported as "?".
      _sDebug::putConsole("msg: Cg %s profile = [%s].", kind, p != nullptr ? p->description : "?");
    }
  }
}

// The list lives in a static array that the next call fills again, so it is neither freed nor kept
// by the caller. It ends with a null pointer, which is how compileShader finds its end.
const char** _sShaderManager::getVertexShaderMacro() const {
  static const char* pMacro[kVertexMacroSize];
  const char** out = pMacro;
  for (const char* line : kFixedMacros) *out++ = line;
  const Profile* p = findProfile(vertexProfile, true);
  // Without a known profile the vertex lines are left out altogether, and the list just ends
  // earlier.
  if (p != nullptr) {
    out = appendMacros(out, kVertexMacros, p->macros);
  }
  // A mask of 0 defines each pixel macro as (0), so a source used for both stages can test them
  // here too.
  out = appendMacros(out, kPixelMacros, 0);
  *out = nullptr;
  return pMacro;
}

const char** _sShaderManager::getPixelShaderMacro() const {
  static const char* pMacro[kPixelMacroSize];
  // Counts 2 fixed, 7 vertex and 9 pixel lines and the closing null: 19. A new macro line fails
  // the build until the array size follows.
  static_assert(std::size(kFixedMacros) + std::size(kVertexMacros) + std::size(kPixelMacros) + 1 == kPixelMacroSize);
  const char** out = pMacro;
  for (const char* line : kFixedMacros) *out++ = line;
  out = appendMacros(out, kVertexMacros, 0);
  const Profile* p = findProfile(fragmentProfile, false);
  if (p != nullptr) {
    out = appendMacros(out, kPixelMacros, p->macros);
  }
  *out = nullptr;
  return pMacro;
}

// Joins the prologue, the include files and the source, in that order, in one buffer and compiles
// it. On success the program is handed over through outProgram; on failure *outProgram is not
// written.
bool _sShaderManager::compileShader(const char* path, const char* entry, const char** prologue,
                                    const char* includeDir, const char** includes, const CGprofile* profile,
                                    CGprogram* outProgram) {
  if (!fits(path) || profile == nullptr || outProgram == nullptr) {
    _sDebug::putConsole("[_sShaderManager] err: compileShader() needs a source path of less than %u bytes.",
                        kPathSize);
    return false;
  }
  TextBuffer text;
  if (!text.valid()) {
    _sDebug::putConsole("[_sShaderManager] err: no memory for the shader text.");
    return false;
  }
  bool tooLong = false;
  for (const char** line = prologue; line != nullptr && *line != nullptr && !tooLong; ++line) {
    tooLong = !text.append(*line, static_cast<u32>(std::strlen(*line)));
  }
  // The version marker is looked for where the first include file begins, so its offset is noted
  // before any include is added.
  const u32 afterPrologue = text.length();
  for (const char** name = includes; name != nullptr && *name != nullptr && !tooLong; ++name) {
    char include[kPathSize];
    // The directory and the name are joined without a separator, so includeDir has to end with its
    // own slash: "shader/" and "common.h" give "shader/common.h".
    if (!formPath(include, "include", includeDir != nullptr ? includeDir : "", *name)) {
      return false;
    }
    // appendFile also returns false for a file that does not fit. That case is left to the common
    // tooLong report below.
    if (!text.appendFile(include, &tooLong) && !tooLong) {
      _sDebug::putConsole("[_sShaderManager] err: can not open [%s].", include);
      return false;
    }
  }
  if (!tooLong) {
    // Without include files the range is empty, versionMarker returns 0 and the check is passed
    // over; the same holds for a first include without the marker.
    const u32 version = versionMarker(text.text() + afterPrologue, text.length() - afterPrologue);
    if (version != 0 && version != kShaderVersion) {
      _sDebug::putConsole("err: shader version is not match. [lib=%x] [shader=%x]", kShaderVersion, version);
      return false;
    }
    if (!text.appendFile(path, &tooLong) && !tooLong) {
      _sDebug::putConsole("[_sShaderManager] err: can not open [%s].", path);
      return false;
    }
  }
  if (tooLong) {
    _sDebug::putConsole("[_sShaderManager] err: the shader text of [%s] passes the %u-byte buffer.", path,
                        kTextSize);
    return false;
  }
  text.terminate();

  // No callback runs while the program is created; a failure shows as a null program and is
  // reported by the dump below.
  cgSetErrorCallback(nullptr);
  CGprogram program = cgCreateProgram(cgContext, CG_SOURCE, text.text(), *profile, entry, prologue);
  if (program != nullptr) {
    cgSetErrorCallback(&sCgErrorCallbackFunc);
    *outProgram = program;
    return true;
  }
  writeErrorDump(path, text);
  return false;
}

// Forms the cache path beside the source: for "a/foo.cg" the last match is the "g" at index 7, so
// 5 characters are kept and the result is "a/foo.asm_gl". Where the path is accepted but no name
// can be formed, out is set to an empty string.
bool _sShaderManager::getCacheFileName(const char* path, char* out, u32 outSize) {
  if (!fits(path) || out == nullptr || outSize == 0) {
    return false;
  }
  const char* last = nullptr;
  for (const char* p = path; *p != 0; ++p) {
    if (*p == '.' || *p == 'c' || *p == 'g') last = p;
  }
  // Two characters before the match are cut as well, so a match at index 0 or 1 would give a
  // negative length.
  if (last == nullptr || last - path < 2) {
    out[0] = 0;
    return false;
  }
  const int n = std::snprintf(out, outSize, "%.*s.asm_gl", static_cast<int>(last - path - 2), path);
  if (n < 0 || static_cast<u32>(n) >= outSize) {
    out[0] = 0;
    return false;
  }
  return true;
}

// Hands out the cached program text when neither the source nor a checked include is newer. The
// caller owns the text, made with new char[], and *outSize counts its closing zero: 100 bytes of
// file give 101.
bool _sShaderManager::searchCompileShader(const char* path, char** outText, u32* outSize, const char* includeDir,
                                          const char** includes) {
  if (outText != nullptr) {
    *outText = nullptr;
  }
  char cache[kPathSize];
  if (outText == nullptr || outSize == nullptr || !getCacheFileName(path, cache, kPathSize)) {
    return false;
  }
  s64 cacheTime = 0;
  const bool cacheDated = modificationTime(cache, &cacheTime);
  s64 sourceTime = 0;
  // Equal times count as current. A source that cannot be dated does not rule the cache out, so a
  // cache can be used without its source.
  if (cacheDated && modificationTime(path, &sourceTime) && sourceTime > cacheTime) {
    return false;
  }
  if (cacheDated && includeDir != nullptr && includes != nullptr) {
    for (const char** name = includes; *name != nullptr; ++name) {
      char include[kPathSize];
      s64 includeTime = 0;
      if (!formPath(include, "include", includeDir, *name)) {
        return false;
      }
      // An include that cannot be dated is passed over; one that is newer makes the whole cache
      // stale.
      if (modificationTime(include, &includeTime) && includeTime > cacheTime) {
        return false;
      }
    }
  }
  u32 size = 0;
  std::unique_ptr<char[]> text = readWhole(cache, &size);
  // A cache that does not exist passes the date checks above and is turned away here, as is an
  // empty one.
  if (text == nullptr) {
    return false;
  }
  *outText = text.release();
  *outSize = size + 1;
  return true;
}

// Writes the text under a temporary name and then renames it, so a reader finds either the former
// cache or the complete new one. For process 123 the temporary file of "foo.asm_gl" is
// "foo.asm_gl.123.tmp", in the same directory, as rename needs the same file system.
bool _sShaderManager::writeCompileShaderCode(const char* path, const char* text) {
  char cache[kPathSize];
  char temporary[kPathSize];
  // A name of this process's own: programs started at the same time may
  // write the same cache.
  char suffix[32];
  std::snprintf(suffix, sizeof(suffix), ".%d.tmp", static_cast<int>(getpid()));
  if (text == nullptr || !getCacheFileName(path, cache, kPathSize) || !formPath(temporary, "cache", cache, suffix)) {
    return false;
  }
  std::FILE* f = std::fopen(temporary, "wb");
  if (f == nullptr) {
    return false;
  }
  const size_t length = std::strlen(text);
  const bool written = std::fwrite(text, 1, length, f) == length;
  // fclose comes first so that the stream is closed in every case; it can also fail itself, when
  // the last buffered bytes cannot be written. The rename is reached only after a complete write.
  if (std::fclose(f) != 0 || !written || std::rename(temporary, cache) != 0) {
    std::remove(temporary);
    return false;
  }
  return true;
}

// Sets *result to -1 when path1 is older, 1 when it is newer and 0 when the times are equal. It is
// also 0 when a file cannot be dated; only the return value tells these two apart. result may be
// null.
bool _sShaderManager::checkFileUpdate(const char* path1, const char* path2, s32* result) {
  s64 t1 = 0;
  s64 t2 = 0;
  const bool both = modificationTime(path1, &t1) && modificationTime(path2, &t2);
  if (result != nullptr) {
    *result = !both ? 0 : t1 < t2 ? -1 : t1 > t2 ? 1 : 0;
  }
  return both;
}

// Does not return null: without the variable the result is the static buffer, which nothing here
// writes to and which is therefore an empty string. The caller frees neither result.
const char* _sShaderManager::getShaderFilePath() {
  static char buffer[kPathSize];
  const char* dir = std::getenv("VUD_DIR");
  if (dir != nullptr) {
    return dir;
  }
  _sDebug::putConsole("[_sShaderManager] msg: getShaderFilePath() can not find env[VUD_DIR]");
  return buffer;
}

}  // namespace ov
