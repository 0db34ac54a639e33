// The shader manager's compile side: profile choice against the layer's
// answer, macro prologues, assembling and dumping the text, and the
// compiled-program cache with its file-time rules. The driver is the
// recording one, on which every compile fails (it makes no shader objects).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/shader/ShaderCompiler.h"
#include "engine/runtime/shader/ShaderManager.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace shader_compile_test {

namespace {

using ov::_sShaderManager;
using ov::_sShaderManagerBase;

// What the layer needs of the driver.
constexpr const char* kLayerExtensions =
    "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader GL_ARB_separate_shader_objects";

// The answer hook is a plain function pointer and cannot capture anything, so the running case
// hands its profiles over through this global.
std::set<CGprofile> g_supported;
bool fakeAnswer(CGprofile profile) { return g_supported.count(profile) != 0; }

// Copies a null-terminated list into strings, which makes its length and last line easy to check.
// The list itself must not be null.
std::vector<std::string> lines(const char** list) {
  std::vector<std::string> out;
  for (; *list != nullptr; ++list) out.push_back(*list);
  return out;
}

// Keeps the lines that define a macro as 1, apart from the two that are on whatever the profile.
// What is left is the set that the profile choice switched on.
std::vector<std::string> setLines(const char** list) {
  std::vector<std::string> out;
  for (const std::string& line : lines(list)) {
    if (line.find("(1)") != std::string::npos && line.find("MODE_GL") == std::string::npos &&
        line.find("MODE_CREATE_FROM_MEMORY") == std::string::npos) {
      out.push_back(line);
    }
  }
  return out;
}

// A file that cannot be opened reads as an empty string, so a comparison with non-empty text also
// proves that the file exists.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Sets access and modification time alike, in whole seconds. A failed assertion returns from this
// helper only; the calling test is marked as failed but runs on.
void setTime(const std::string& path, time_t seconds) {
  const utimbuf times = {seconds, seconds};
  ASSERT_EQ(utime(path.c_str(), &times), 0) << path;
}

// The profile answer is shared by the whole process, so the destructor puts the layer's own answer
// back even after a failed assertion.
class ShaderCompile : public testing::Test {
 protected:
  ~ShaderCompile() override { ov::cglayer::setProfileAnswer(nullptr); }
  vrtest::ConsoleCapture console;
};

// Runs the profile choice with a scripted answer or with the layer's own, then checks that the
// macro lists match the profile chosen.
TEST_F(ShaderCompile, ProfilesAndTheirPrologues) {
  struct Case {
    const char* what;
    std::set<CGprofile> supported;  // empty: the layer's own answer on the extensions
    const char* extensions;
    CGprofile vertex;
    CGprofile fragment;
    std::vector<std::string> vertexSet;
    std::vector<std::string> pixelSet;
    size_t vertexLines;
    size_t pixelLines;
  };
  // The table fixes the order of preference: VP40 and FP40 win over older profiles, and VP30 and
  // FP30 win over the ARB ones. A list without a profile is shorter, 11 vertex or 9 pixel lines in
  // place of 18. The last case holds a number that is no profile under test, because an empty set
  // would select the layer's own answer instead.
  const Case cases[] = {
      {"the layer", {}, kLayerExtensions, CG_PROFILE_ARBVP1, CG_PROFILE_ARBFP1,
       {"#define\tMODE_ARBVP1\t(1)\n"}, {"#define\tMODE_ARBFP1\t(1)\n"}, 18, 18},
      {"the layer without separable programs", {}, "GL_ARB_shader_objects GL_ARB_vertex_shader GL_ARB_fragment_shader",
       0, 0, {}, {}, 11, 9},
      {"no VP40 or FP40, but VP30 and FP30", {CG_PROFILE_VP30, CG_PROFILE_FP30, CG_PROFILE_ARBVP1, CG_PROFILE_ARBFP1}, "",
       CG_PROFILE_VP30, CG_PROFILE_FP30, {"#define\tMODE_VP30\t(1)\n"},
       {"#define\tMODE_PS_1_2\t(1)\n", "#define\tMODE_FP30\t(1)\n"}, 18, 18},
      {"VP40 and FP40", {CG_PROFILE_VP40, CG_PROFILE_FP40, CG_PROFILE_FP20}, "", CG_PROFILE_VP40, CG_PROFILE_FP40,
       {"#define\tMODE_VP40\t(1)\n"}, {"#define\tMODE_FP40\t(1)\n"}, 18, 18},
      {"only FP20", {CG_PROFILE_FP20}, "", 0, CG_PROFILE_FP20, {}, {"#define\tMODE_FP20\t(1)\n"}, 11,
       18},
      {"nothing", {CG_PROFILE_VP20 + 1000}, "", 0, 0, {}, {}, 11, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_supported = c.supported;
    ov::cglayer::setProfileAnswer(c.supported.empty() ? nullptr : &fakeAnswer);
    ov::GLRecorder recorder;
    recorder.glStrings[GL_VERSION] = "2.1";
    recorder.glStrings[GL_EXTENSIONS] = c.extensions;
    // The extension strings must be read again for each case, after they are set and before
    // chooseProfile(), since the layer answers from them.
    ov::g_glh_helper.init_extensions();
    console.clear();
    _sShaderManager manager;
    manager.chooseProfile();
    EXPECT_EQ(manager.getVertexProfile(), c.vertex);
    EXPECT_EQ(manager.getFragmentProfile(), c.fragment);
    // The complaint has to appear exactly when the profile came out as 0. The text is matched
    // letter for letter, so the message and this string must change together.
    EXPECT_EQ(console.contains("err: can nof find vertex profile."), c.vertex == 0);
    EXPECT_EQ(console.contains("err: can nof find fragment profile."), c.fragment == 0);
    const std::vector<std::string> vertex = lines(manager.getVertexShaderMacro());
    const std::vector<std::string> pixel = lines(manager.getPixelShaderMacro());
    EXPECT_EQ(vertex.size(), c.vertexLines);
    EXPECT_EQ(pixel.size(), c.pixelLines);
    // These positions hold with and without a profile, so they fix the common frame of both lists:
    // the two macros that are on at the top, and the last fragment macro at the end of the vertex
    // list.
    EXPECT_EQ(vertex[0], "#define\tMODE_CREATE_FROM_MEMORY\t(1)\n");
    EXPECT_EQ(vertex[1], "#define\tMODE_GL\t\t\t(1)\n");
    EXPECT_EQ(pixel[2], "#define\tMODE_VS_1_1\t(0)\n");
    EXPECT_EQ(vertex.back(), "#define\tMODE_ARBFP1\t(0)\n");
    EXPECT_EQ(setLines(manager.getVertexShaderMacro()), c.vertexSet);
    EXPECT_EQ(setLines(manager.getPixelShaderMacro()), c.pixelSet);
  }
  // The profile report is made unless the manager is quiet.
  ov::GLRecorder recorder;
  recorder.glStrings[GL_VERSION] = "2.1";
  recorder.glStrings[GL_EXTENSIONS] = kLayerExtensions;
  ov::g_glh_helper.init_extensions();
  ov::cglayer::setProfileAnswer(nullptr);
  // The flag is static, so it reaches every manager. It is cleared just for this one report and
  // set to 1 again before the checks.
  _sShaderManagerBase::flag = 0;
  console.clear();
  _sShaderManager loud;
  loud.chooseProfile();
  _sShaderManagerBase::flag = 1;
  EXPECT_TRUE(console.contains("msg: Cg vertex profile = [CG_PROFILE_ARBVP1 [ Vertex OpenGL ARB Vertex program ]]."));
  EXPECT_TRUE(console.contains("msg: Cg fragment profile = [CG_PROFILE_ARBFP1 [ Fragment OpenGL ARB Fragment program ]]."));
}

// Checks how the cache name is derived from the source name, and that a name which cannot be
// derived or does not fit is refused.
TEST_F(ShaderCompile, CacheNames) {
  struct Case {
    std::string path;
    const char* cache;  // null: no name
  };
  // A directory in front of the name is kept. The last entry is 1103 characters long and must be
  // refused outright, as a shortened name could point at another file.
  const Case cases[] = {
      {"vs_L.cg", "vs_L.asm_gl"},
      {"/data/shader/Cg/ps/ps_C_T.cg", "/data/shader/Cg/ps/ps_C_T.asm_gl"},
      {"a.cgx", "a.asm_gl"},  // the rule looks for the last '.', 'c' or 'g'
      {"xyz", nullptr},
      {"g", nullptr},
      {std::string(1100, 'a') + ".cg", nullptr},
  };
  for (const Case& c : cases) {
    char out[_sShaderManager::kPathSize] = "unchanged";
    EXPECT_EQ(_sShaderManager::getCacheFileName(c.path.c_str(), out, sizeof(out)), c.cache != nullptr) << c.path;
    if (c.cache != nullptr) {
      EXPECT_STREQ(out, c.cache);
    }
  }
  // The source name with its zero fills exactly 8 bytes, but "vs_L.asm_gl" needs 12, so it is the
  // length of the result that must be checked against the buffer.
  char small[8];
  EXPECT_FALSE(_sShaderManager::getCacheFileName("vs_L.cg", small, sizeof(small)));
}

// A cached text counts as current while it is no older than the source and each listed include.
// Times are set by hand, so the outcome does not hang on how fast the test runs.
TEST_F(ShaderCompile, CacheSearchFollowsFileTimes) {
  vrtest::TempDir dir("shader_cache");
  const std::string source = dir.write("vs.cg", {'x'});
  const std::string cache = dir.file("vs.asm_gl");
  // The closing slash is needed because include names are appended to the directory as it stands.
  const std::string includeDir = dir.path() + "/inc/";
  const std::string inc1 = dir.write("inc/a.cg", {'a'});
  const std::string inc2 = dir.write("inc/b.cg", {'b'});
  const char* includes[] = {"a.cg", "b.cg", nullptr};
  const std::string text = "!!GLSL vertex\nvoid main() {}\n";
  ASSERT_TRUE(_sShaderManager::writeCompileShaderCode(source.c_str(), text.c_str()));
  EXPECT_EQ(readFile(cache), text);
  // No temporary file named after the process may remain beside the cache once the write has
  // succeeded.
  EXPECT_FALSE(std::ifstream(cache + "." + std::to_string(getpid()) + ".tmp").good());

  struct Case {
    const char* what;
    time_t sourceTime, cacheTime, include2Time;
    bool removeSource;
    bool emptyCache;
    bool found;
  };
  // Equal times count as current, so a cache written in the same second as its source is used. One
  // second more on the source or on either include makes it stale. A missing source does not,
  // which lets caches be used without their sources. An empty cache is refused even though its
  // time is right.
  const Case cases[] = {
      {"equal times", 1000, 1000, 1000, false, false, true},
      {"an older source and includes", 900, 1000, 999, false, false, true},
      {"a newer source", 1001, 1000, 1000, false, false, false},
      {"a newer include", 1000, 1000, 1001, false, false, false},
      {"no source", 1000, 1000, 1000, true, false, true},
      {"an empty cache", 1000, 1000, 1000, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cache and source are written anew for each case, as an earlier one may have emptied the
    // cache or removed the source. Writing changes the file times, so it has to come before the
    // setTime() calls.
    ASSERT_TRUE(_sShaderManager::writeCompileShaderCode(source.c_str(), c.emptyCache ? "" : text.c_str()));
    dir.write("vs.cg", {'x'});
    setTime(source, c.sourceTime);
    setTime(cache, c.cacheTime);
    setTime(inc1, 1000);
    setTime(inc2, c.include2Time);
    if (c.removeSource) std::remove(source.c_str());
    // Starts as a non-null value that is never followed, so the null expected after a failed
    // search must have been stored by the function itself.
    char* found = reinterpret_cast<char*>(1);
    u32 size = 0;
    EXPECT_EQ(_sShaderManager::searchCompileShader(source.c_str(), &found, &size, includeDir.c_str(), includes),
              c.found);
    if (c.found) {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(std::string(found), text);
      // The size includes the closing zero, which is what allows the buffer to be read as a C
      // string.
      EXPECT_EQ(size, text.size() + 1);
      // On success the buffer belongs to the caller and must be released with delete[].
      delete[] found;
    } else {
      EXPECT_EQ(found, nullptr);
    }
  }
  // Without the include list the includes are not looked at.
  dir.write("vs.cg", {'x'});
  ASSERT_TRUE(_sShaderManager::writeCompileShaderCode(source.c_str(), text.c_str()));
  setTime(source, 1000);
  setTime(cache, 1000);
  // This include is now newer than the cache and would make it stale if it were listed. With null
  // for the directory and the list, the search must still succeed.
  setTime(inc2, 2000);
  char* found = nullptr;
  u32 size = 0;
  EXPECT_TRUE(_sShaderManager::searchCompileShader(source.c_str(), &found, &size, nullptr, nullptr));
  delete[] found;
  std::remove(cache.c_str());
  EXPECT_FALSE(_sShaderManager::searchCompileShader(source.c_str(), &found, &size, nullptr, nullptr));

  // The order is the sign of the first file's time against the second's: 5 against 2000 gives -1,
  // the swapped call gives 1, and a file against itself gives 0.
  s32 order = 7;
  setTime(inc1, 5);
  EXPECT_TRUE(_sShaderManager::checkFileUpdate(inc1.c_str(), inc2.c_str(), &order));
  EXPECT_EQ(order, -1);
  EXPECT_TRUE(_sShaderManager::checkFileUpdate(inc2.c_str(), inc1.c_str(), &order));
  EXPECT_EQ(order, 1);
  EXPECT_TRUE(_sShaderManager::checkFileUpdate(inc1.c_str(), inc1.c_str(), &order));
  EXPECT_EQ(order, 0);
  // The cache was removed above, so the comparison fails and stores 0. As 0 also stands for equal
  // times, a caller has to look at the return value first.
  order = 7;
  EXPECT_FALSE(_sShaderManager::checkFileUpdate(inc1.c_str(), cache.c_str(), &order));
  EXPECT_EQ(order, 0);
  // The directory is not created on demand; writing into a missing one reports failure.
  EXPECT_FALSE(_sShaderManager::writeCompileShaderCode((dir.path() + "/missing/vs.cg").c_str(), "x"));
}

TEST_F(ShaderCompile, ShaderFilePathComesFromTheEnvironment) {
  const char* saved = std::getenv("VUD_DIR");
  // The value is copied because setenv() and unsetenv() may invalidate the pointer that getenv()
  // returned.
  const std::string keep = saved != nullptr ? saved : "";
  setenv("VUD_DIR", "/some/data", 1);
  EXPECT_STREQ(_sShaderManager::getShaderFilePath(), "/some/data");
  unsetenv("VUD_DIR");
  // An unset variable gives an empty string and a console message, not null, so callers can append
  // to the result without a check.
  EXPECT_STREQ(_sShaderManager::getShaderFilePath(), "");
  EXPECT_TRUE(console.contains("[_sShaderManager] msg: getShaderFilePath() can not find env[VUD_DIR]"));
  // Restores the variable only if it was set before; otherwise the unsetenv() above has already
  // left things as they were.
  if (saved != nullptr) setenv("VUD_DIR", keep.c_str(), 1);
}

// Runs the test body in the directory, where "err.cg" lands.
class InDirectory {
 public:
  // With a null buffer getcwd() allocates the string itself, sized to fit, and the holder must
  // free it. EXPECT is used because a fatal assertion cannot return from a constructor.
  explicit InDirectory(const std::string& dir) : m_previous(getcwd(nullptr, 0)) { EXPECT_EQ(chdir(dir.c_str()), 0); }
  // Tests declare this object locally, so it leaves the directory before the fixture's TempDir is
  // destroyed.
  ~InDirectory() {
    EXPECT_EQ(chdir(m_previous.get()), 0);
  }

 private:
  struct Free {
    // The path comes from malloc(), so it needs free(); the default deleter of unique_ptr would
    // use delete.
    void operator()(char* p) const { std::free(p); }
  };
  std::unique_ptr<char, Free> m_previous;
};

// Supplies a manager with an open Cg context and a small set of files. Since no compile can
// succeed on the recording driver, the tests tell failures apart by the console text and by
// whether "err.cg" was written.
class ShaderCompileText : public ShaderCompile {
 protected:
  // This is done in SetUp() and not in a constructor so that ASSERT_EQ can stop the test when no
  // context was opened.
  void SetUp() override {
    recorder.glStrings[GL_VERSION] = "2.1";
    manager.openCgContext();
    ASSERT_EQ(cgIsContext(manager.getCgContext()), 1);
  }
  // Compiles with one include holding `include`; false when it failed. The
  // driver's complaints on standard error are kept out of the log.
  bool compile(const std::string& include, const std::string& source = "void main() {}\n") {
    // Both files are rewritten on each call, so a test can compile several texts in turn. The path
    // of the source is kept for tests that call compileShader() directly.
    dir.write("inc/first.cg", std::vector<unsigned char>(include.begin(), include.end()));
    sourcePath = dir.write("vs/vs.cg", std::vector<unsigned char>(source.begin(), source.end()));
    const std::string includeDir = dir.path() + "/inc/";
    CGprogram program = nullptr;
    bool ok = false;
    vrtest::captureStderr([&] {
      ok = manager.compileShader(sourcePath.c_str(), "main", prologue, includeDir.c_str(), includes, &profile,
                                 &program);
    });
    return ok;
  }

  // Members are destroyed in reverse order, so the manager goes first, while the recorder and the
  // directory are still there.
  ov::GLRecorder recorder;
  vrtest::TempDir dir{"shader_text"};
  _sShaderManager manager;
  // Both arrays end in null, which is how their length is known; an added entry has to go before
  // it.
  const char* prologue[3] = {"#define\tA\t(1)\n", "#define\tB\t(0)\n", nullptr};
  const char* includes[2] = {"first.cg", nullptr};
  CGprofile profile = CG_PROFILE_ARBVP1;
  std::string sourcePath;
};

// The dump must show the text in the order the compiler received it: macros, then includes, then
// the source. A banner naming the original source stands in front.
TEST_F(ShaderCompileText, AFailedCompileDumpsTheWholeText) {
  InDirectory here(dir.path());
  EXPECT_FALSE(compile("// shared\n", "void main() { broken }\n"));
  EXPECT_TRUE(console.contains("[_sShaderManager] err: can not compile [err.cg]."));
  const std::string stars = "// *********************************************************************** \n";
  // The file is compared whole, so the spaces that pad the banner lines count as well.
  const std::string expected =
      stars + "//                 This file was generated by ovSDK2.                      \n" +
      "//                                                                         \n" + "//   orig src: " + sourcePath +
      " \n" + stars + "\n\n" + "#define\tA\t(1)\n#define\tB\t(0)\n// shared\nvoid main() { broken }\n";
  EXPECT_EQ(readFile(dir.file("err.cg")), expected);
}

TEST_F(ShaderCompileText, TheVersionMarkerOfTheFirstInclude) {
  InDirectory here(dir.path());
  struct Case {
    const char* include;
    bool mismatch;
  };
  // The marker counts only at the very start of the include, so one on the second line is ignored.
  // Spaces, tabs and trailing words around the number do no harm, and 0 is accepted like a match.
  // Any other number stops the compile.
  const Case cases[] = {
      {"//#version 20050712\n", false},
      {"//#version\t 20050712 extra\n", false},
      {"//#version 0\n", false},
      {"// no marker\n//#version 1\n", false},
      {"//#version 20050713\n", true},
      {"//#version ffffffffffffffff\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.include);
    console.clear();
    // A dump left by the previous case would hide the difference checked below, so it is removed
    // first.
    std::remove(dir.file("err.cg").c_str());
    EXPECT_FALSE(compile(c.include));  // the recording driver compiles nothing
    EXPECT_EQ(console.contains("err: shader version is not match. [lib=20050712]"), c.mismatch);
    // A mismatch stops before the compiler: no dump.
    EXPECT_EQ(std::ifstream(dir.file("err.cg")).good(), !c.mismatch);
  }
  // The console was cleared at the start of each case, so this is the message of the last one:
  // sixteen f digits are reported as eight, the largest 32-bit value.
  EXPECT_TRUE(console.contains("[shader=ffffffff]"));
}

TEST_F(ShaderCompileText, RefusesWhatDoesNotOpenOrFit) {
  InDirectory here(dir.path());
  // Writes the files and sets sourcePath for the direct calls below. Removing the dump next also
  // proves that this text got as far as the compiler.
  EXPECT_FALSE(compile("// ok\n"));
  ASSERT_EQ(std::remove(dir.file("err.cg").c_str()), 0);

  const std::string includeDir = dir.path() + "/inc/";
  CGprogram program = nullptr;
  // The first include exists and the second does not, so the failure comes in the middle of the
  // list and the message must name the second.
  const char* missing[] = {"first.cg", "none.cg", nullptr};
  EXPECT_FALSE(manager.compileShader(sourcePath.c_str(), "main", prologue, includeDir.c_str(), missing, &profile,
                                     &program));
  EXPECT_TRUE(console.contains("[_sShaderManager] err: can not open [" + includeDir + "none.cg]."));
  EXPECT_FALSE(manager.compileShader((dir.path() + "/vs/none.cg").c_str(), "main", prologue, includeDir.c_str(),
                                     includes, &profile, &program));
  EXPECT_TRUE(console.contains("none.cg]."));

  // Paths are limited to 1024 bytes. A long source path and a long include directory are tried
  // separately, because the directory only grows too long when it is joined to a file name.
  const std::string longPath(1100, 'p');
  EXPECT_FALSE(manager.compileShader(longPath.c_str(), "main", prologue, includeDir.c_str(), includes, &profile,
                                     &program));
  const std::string longDir = "/" + std::string(1030, 'd') + "/";
  EXPECT_FALSE(manager.compileShader(sourcePath.c_str(), "main", prologue, longDir.c_str(), includes, &profile,
                                     &program));
  EXPECT_TRUE(console.contains("passes 1024 bytes"));

  // A text one byte short of the buffer fits (the zero takes the last byte);
  // one byte more does not.
  const size_t fixed = std::string("#define\tA\t(1)\n#define\tB\t(0)\n").size() + std::string("void main() {}\n").size();
  console.clear();
  // The macros and the source take 28 + 15 = 43 bytes, so 1048532 spaces bring the text to 1048575
  // and the zero fills the buffer. The compile fails either way on this driver; only the absence
  // of the buffer message shows that the text fitted. The banner of the dump is not part of this
  // sum.
  EXPECT_FALSE(compile(std::string(_sShaderManager::kTextSize - 1 - fixed, ' ')));
  EXPECT_FALSE(console.contains("byte buffer"));
  console.clear();
  // One more space leaves no room for the zero, and the text must be refused rather than cut.
  EXPECT_FALSE(compile(std::string(_sShaderManager::kTextSize - fixed, ' ')));
  EXPECT_TRUE(console.contains("passes the 1048576-byte buffer"));
  // The refused calls above must leave the caller's program untouched.
  EXPECT_EQ(program, nullptr);
}

// First checks errors that pass through the manager's callback, then removes the callback to read
// the codes directly.
TEST_F(ShaderCompileText, TheLayerReportsThroughTheErrorCallback) {
  cgDestroyProgram(reinterpret_cast<CGprogram>(&manager));  // not a program of the layer
  EXPECT_TRUE(console.contains("err: cg err[not a live program]"));
  // Reading the error clears it, so once the callback has run nothing is left to fetch.
  EXPECT_EQ(cgGetError(), CG_NO_ERROR);  // the callback read it
  EXPECT_EQ(cgGetProgramString(nullptr, CG_COMPILED_PROGRAM), nullptr);
  // Without a callback the code stays pending until cgGetError() is called, which the checks below
  // depend on.
  cgSetErrorCallback(nullptr);
  CGcontext context = cgCreateContext();
  // Each call differs from a valid one in a single argument, in turn the kind of text, the profile
  // and the entry name, so each code can be put down to one cause. Reading the code after every
  // call clears it for the next.
  EXPECT_EQ(cgCreateProgram(context, CG_COMPILED_PROGRAM, "x", CG_PROFILE_ARBVP1, "main", nullptr), nullptr);
  EXPECT_EQ(cgGetError(), CG_INVALID_ENUMERANT_ERROR);
  EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "x", 1234, "main", nullptr), nullptr);
  EXPECT_EQ(cgGetError(), CG_INVALID_PROFILE_ERROR);
  EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "x", CG_PROFILE_ARBVP1, "start", nullptr), nullptr);
  EXPECT_EQ(cgGetError(), CG_INVALID_PARAMETER_ERROR);
  cgDestroyContext(context);
  // A destroyed context must be recognised as no longer live. Creating a program in it or
  // destroying it a second time reports a bad handle.
  EXPECT_EQ(cgIsContext(context), 0);
  EXPECT_EQ(cgCreateProgram(context, CG_SOURCE, "x", CG_PROFILE_ARBVP1, "main", nullptr), nullptr);
  EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
  cgDestroyContext(context);
  EXPECT_EQ(cgGetError(), CG_INVALID_CONTEXT_HANDLE_ERROR);
  // A code outside the table still gives a printable string, never null.
  EXPECT_STREQ(cgGetErrorString(12345), "an unknown error");
}

}  // namespace

}  // namespace shader_compile_test
