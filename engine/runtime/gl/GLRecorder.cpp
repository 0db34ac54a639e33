/*
 * Lets the real loader and renderer code run against scripted answers. One template function is
 * instantiated for each table entry, and the resulting table is both copied into g_gl and used to
 * answer name look-ups, so calls through either path reach the same stubs. A stub finds the live
 * recorder through a file-level pointer, logs the call as text and then answers from that
 * recorder's tables. The constructor installs all this and clears the helpers' state; the
 * destructor undoes it, so recorder lifetimes must not overlap.
 */
#include "engine/runtime/gl/GLRecorder.h"

#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>

#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLStub.h"

namespace ov {

namespace {

// Plain GL function pointers carry no object, so the stubs and the look-up reach the recorder
// through this pointer. While it is null, stubs return zero values and the look-up returns null.
GLRecorder* g_recorder = nullptr;
char g_anyName;  // the address answered for names that are not entries

// The result points into the stored string and holds until the test changes that entry. A key
// without an entry gives null.
const char* stringOr(const std::map<GLenum, std::string>& table, GLenum key) {
  auto it = table.find(key);
  return it != table.end() ? it->second.c_str() : nullptr;
}

const char* stringOr(const std::map<int, std::string>& table, int key) {
  auto it = table.find(key);
  return it != table.end() ? it->second.c_str() : nullptr;
}

template <typename R>
R fromInteger(u64 value) {
  if constexpr (std::is_pointer_v<R>) {
    return reinterpret_cast<R>(static_cast<std::uintptr_t>(value));
  } else {
    return static_cast<R>(value);
  }
}

struct GLRecording {
  template <GLEntry E, typename R, typename... A>
  static R call(A... args) {
    GLRecorder* r = g_recorder;
    // A stub's address may be kept longer than the recorder lives; such a call must still return
    // something.
    if (r == nullptr) {
      if constexpr (!std::is_void_v<R>) {
        return R{};
      } else {
        return;
      }
    }
    r->calls.push_back(GLRecorder::text(glEntryName(E), args...));
    // The index travels as a type because std::get needs a compile-time constant. Branches not
    // taken by if constexpr are discarded, so entries with fewer arguments still compile.
    auto arg = [&](auto index) { return std::get<decltype(index)::value>(std::tuple<A...>(args...)); };
    using I0 = std::integral_constant<size_t, 0>;
    using I1 = std::integral_constant<size_t, 1>;
    using I2 = std::integral_constant<size_t, 2>;
    if constexpr (E == GLEntry::glGetString) {
      return reinterpret_cast<R>(stringOr(r->glStrings, arg(I0{})));
    } else if constexpr (E == GLEntry::glGetIntegerv) {
      auto it = r->integers.find(arg(I0{}));
      if (it != r->integers.end() && arg(I1{}) != nullptr) {
        // Copies as many integers as the test stored, so the caller's array must have room for
        // them: three values write 12 bytes. A key that was not set leaves the output untouched.
        std::memcpy(arg(I1{}), it->second.data(), it->second.size() * sizeof(GLint));
      }
    } else if constexpr (E == GLEntry::glGetFloatv) {
      auto it = r->floats.find(arg(I0{}));
      if (it != r->floats.end() && arg(I1{}) != nullptr) {
        *arg(I1{}) = it->second;
      }
    } else if constexpr (E == GLEntry::glGenBuffersARB || E == GLEntry::glGenTextures ||
                         E == GLEntry::glGenProgramsARB || E == GLEntry::glGenFramebuffersEXT ||
                         E == GLEntry::glGenProgramPipelines || E == GLEntry::glGenQueriesARB) {
      for (GLsizei i = 0; i < arg(I0{}) && arg(I1{}) != nullptr; ++i) {
        // All these kinds share one counter. Asking for 3 names when nextName is 1 gives 1, 2 and
        // 3 and leaves 4 for the next call, whatever its kind.
        arg(I1{})[i] = r->nextName++;
      }
    } else if constexpr (E == GLEntry::glGetQueryObjectuivARB) {
      if (arg(I2{}) != nullptr) *arg(I2{}) = static_cast<GLuint>(r->result(E));
    } else if constexpr (E == GLEntry::glXQueryExtensionsString) {
      return r->glxExtensions.c_str();
    } else if constexpr (E == GLEntry::glXQueryServerString) {
      return stringOr(r->glxServerStrings, arg(I2{}));
    } else if constexpr (E == GLEntry::glXGetClientString) {
      return stringOr(r->glxClientStrings, arg(I1{}));
    } else if constexpr (!std::is_void_v<R>) {
      return fromInteger<R>(r->result(E));
    }
  }
};

constexpr GLEntryPoints kRecording = makeGLStubTable<GLRecording>();

// Names an entry answers to: its own, and its listed name bare or with a
// suffix the loader may add.
// Every lookup is held against every entry: no allocation here.
bool answersTo(const char* entry, const char* listed, std::string_view name) {
  if (name == entry || name == listed) {
    return true;
  }
  const std::string_view base = listed;
  // Both suffixes are three characters long. A listed "glActiveTexture" thus answers to itself,
  // "glActiveTextureARB" and "glActiveTextureEXT", but not to a name with another ending.
  if (name.size() != base.size() + 3 || name.substr(0, base.size()) != base) {
    return false;
  }
  const std::string_view suffix = name.substr(base.size());
  return suffix == "ARB" || suffix == "EXT";
}

void* recordingLookup(const char* name) {
  GLRecorder* r = g_recorder;
  if (r == nullptr) {
    return nullptr;
  }
  std::string asked = name;
  // Logged before matching, so names that match no entry appear in lookups as well.
  r->lookups.push_back(asked);
#define OV_MATCH_1(entry) \
  if (answersTo(#entry, #entry, asked)) return GLRecorder::stub(GLEntry::entry);
#define OV_MATCH_3(entry, group, listed) \
  if (answersTo(#entry, #listed, asked)) return GLRecorder::stub(GLEntry::entry);
  OV_GL_CORE_CALLS(OV_MATCH_1) OV_GL_GROUP_CALLS(OV_MATCH_3)
  OV_GLX_CORE_CALLS(OV_MATCH_1) OV_GLX_GROUP_CALLS(OV_MATCH_3)
#undef OV_MATCH_1
#undef OV_MATCH_3
  if (r->otherNames) {
    // May return null, which lets a test play a loader that does not know a name.
    return r->otherNames(asked);
  }
  return &g_anyName;
}

}  // namespace

GLRecorder::GLRecorder() {
  g_recorder = this;
  m_previousLookup = setGLProcLookup(&recordingLookup);
  g_gl = kRecording;
  g_glh_helper.reset();
  // These results mean true or success when nonzero, so the default of 0 would read as a failure.
  setResult(GLEntry::glXIsDirect, 1);
  setResult(GLEntry::glXMakeCurrent, 1);
  setResult(GLEntry::glIsProgramPipeline, 1);
}

GLRecorder::~GLRecorder() {
  g_recorder = nullptr;
  setGLProcLookup(m_previousLookup);
  resetGLEntryPoints();
  g_glh_helper.reset();
  // resetGLEntryPoints also drops the GLX core entries, which are otherwise filled once by
  // glh_helper's constructor. Filling them again must come after the previous look-up is back, or
  // they would resolve through the recorder's.
  g_glh_helper_glx.create_glx();
}

GLRecorder* GLRecorder::active() { return g_recorder; }

size_t GLRecorder::count(const std::string& call) const {
  size_t n = 0;
  for (const std::string& c : calls) {
    n += c == call ? 1 : 0;
  }
  return n;
}

size_t GLRecorder::countOf(const char* name) const {
  // The parenthesis keeps longer names out: "glMultiTexCoord2f(" does not match a recorded
  // "glMultiTexCoord2fv(ptr)".
  std::string prefix = std::string(name) + "(";
  size_t n = 0;
  for (const std::string& c : calls) {
    n += c.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
  }
  return n;
}

std::vector<std::string> GLRecorder::callsOf(const char* name) const {
  std::string prefix = std::string(name) + "(";
  std::vector<std::string> out;
  for (const std::string& c : calls) {
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  }
  return out;
}

// Reads the constant table and not g_gl, so the answer does not depend on what the loader has
// since stored there.
void* GLRecorder::stub(GLEntry entry) { return glEntryPointer(kRecording, entry); }

}  // namespace ov
