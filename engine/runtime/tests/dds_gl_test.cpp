// The GL utility object on Mesa under Xvfb: DDS images and raw pixels read
// back from the driver, and programs compiled and linked by it. The deletion
// of failed programs is checked on the recording driver.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/GLUtil.h"
#include "engine/runtime/tests/GLContext.h"
#include "engine/runtime/tools/DdsWriter.h"
#include "testkit/TempDir.h"

namespace dds_gl_test {

namespace {

namespace dds = ov::dds;
using ov::g_gl;
using ov::sGetGLU;

// Each test gets its own GL context and a console capture. Without a context SetUp skips the test,
// and otherwise TearDown fails it if a GL error is still pending, so a test that provokes an error
// on purpose has to fetch it itself.
class DdsGLTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!gl.ready()) GTEST_SKIP() << gl.why();
    // Rows read back are packed without padding, so the buffers below can be sized by their pixels
    // alone.
    g_gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
  }
  void TearDown() override {
    // TearDown runs after a skip in SetUp as well, when there is no context to ask.
    if (gl.ready()) {
      EXPECT_EQ(g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
  }

  bool s3tc() const { return vrtest::GLContext::advertises("GL_EXT_texture_compression_s3tc"); }

  GLint levelParameter(GLenum target, int level, GLenum which) {
    // A level that does not exist reads as 0, so -1 tells a query that wrote nothing from a
    // missing level.
    GLint v = -1;
    g_gl.glGetTexLevelParameteriv(target, level, which, &v);
    return v;
  }
  GLint maxLevel(GLenum target) {
    GLint v = -1;
    g_gl.glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &v);
    return v;
  }

  // Declared before gl, so it is built first and destroyed last and also catches what the context
  // prints while it comes up and goes down.
  vrtest::ConsoleCapture console;  // also quiets the loader's reports
  vrtest::GLContext gl;
};

TEST_F(DdsGLTest, Dxt1LevelsDownTo4x4AndTheRgbVariant) {
  if (!s3tc()) GTEST_SKIP() << "the driver has no S3TC";
  // The levels run 256 x 64, 128 x 32, 64 x 16, 32 x 8, 16 x 4. The next, 8 x 2, is lower than a 4
  // x 4 block, so the loader is to stop at level 4 although the header counts nine.
  const dds::Header header = dds::dxtHeader('1', 256, 64, 9);
  const std::vector<u8> bytes = dds::writeImage(header);
  unsigned target = 0, name = 0;
  ASSERT_TRUE(sGetGLU().createTextureFromMem(bytes.data(), static_cast<u32>(bytes.size()), 0, 0, target, name));
  EXPECT_EQ(maxLevel(GL_TEXTURE_2D), 4);
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 4, GL_TEXTURE_WIDTH), 16);
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 4, GL_TEXTURE_HEIGHT), 4);
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 5, GL_TEXTURE_WIDTH), 0);
  // 16 x 4 pixels are four blocks of 8 bytes.
  std::vector<u8> level4(32);
  g_gl.glGetCompressedTexImageARB(GL_TEXTURE_2D, 4, level4.data());
  EXPECT_EQ(level4, dds::levelBytes(header, {}, 0, 4));

  const std::vector<u8> rgb = dds::writeImage(dds::dxtHeader('1', 8, 8, 1, false, 24));
  ASSERT_TRUE(sGetGLU().createTextureFromMem(rgb.data(), static_cast<u32>(rgb.size()), 0, 0, target, name));
  // The header made with 24 must lead to the DXT1 format without alpha.
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT), GL_COMPRESSED_RGB_S3TC_DXT1_EXT);
}

TEST_F(DdsGLTest, PixelLevelsArePaddedToFourBytes) {
  // 8-bit alpha, 2 x 1 then 1 x 1: level 1 starts 4 bytes after level 0.
  const dds::Header header = dds::pixelHeader(1, 2, 1, 2);
  std::vector<u8> bytes = dds::writeImage(header);
  // The DDS magic and header take 128 bytes; the 2 bytes of level 0 and the single byte of level 1
  // each fill up to 4.
  ASSERT_EQ(bytes.size(), 128u + 4 + 4);
  // Marks the only texel of level 1. A loader that stepped by the 2 unpadded bytes would read
  // offset 130 instead of 132 and miss it.
  bytes[128 + 4] = 0xA7;
  unsigned target = 0, name = 0;
  ASSERT_TRUE(sGetGLU().createTextureFromMem(bytes.data(), static_cast<u32>(bytes.size()), 0, 0, target, name));
  u8 texel = 0;
  g_gl.glGetTexImage(GL_TEXTURE_2D, 1, GL_ALPHA, GL_UNSIGNED_BYTE, &texel);
  EXPECT_EQ(texel, 0xA7);
  EXPECT_EQ(maxLevel(GL_TEXTURE_2D), 1);

  // The mip-count flag clear with a count of 0: one level.
  dds::Header one = dds::pixelHeader(7, 4, 4, 0);
  one.flags = 0;
  const std::vector<u8> single = dds::writeImage(one);
  ASSERT_TRUE(sGetGLU().createTextureFromMem(single.data(), static_cast<u32>(single.size()), 0, 0, target, name));
  EXPECT_EQ(maxLevel(GL_TEXTURE_2D), 0);
  EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), 4);
  std::vector<u8> back(64);
  // On a little-endian machine this format and type give the bytes in the order blue, green, red,
  // alpha.
  g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, back.data());
  EXPECT_EQ(back, dds::levelBytes(one, {}, 0, 0));
}

TEST_F(DdsGLTest, RawPixelsFromMemoryAndFromByte50OfAFile) {
  const u8 pixel[4] = {1, 2, 3, 4};  // alpha, red, green, blue
  unsigned target = 0, name = 0;
  // A width and height other than 0 mark the bytes as raw pixels; the DDS calls in the other tests
  // pass 0 for both.
  ASSERT_TRUE(sGetGLU().createTextureFromMem(pixel, 4, 1, 1, target, name));
  EXPECT_EQ(target, static_cast<unsigned>(GL_TEXTURE_2D));
  u8 back[4] = {};
  g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back);
  // Alpha comes first in the source and last in the read-back, so 1, 2, 3, 4 returns as 2, 3, 4,
  // 1.
  EXPECT_EQ(std::vector<u8>(back, back + 4), (std::vector<u8>{2, 3, 4, 1}));

  vrtest::TempDir dir("dds_raw");
  const std::string file = dir.file("raw.bin");
  std::vector<u8> bytes(50, 0xCC);  // a preamble the loader skips
  bytes.insert(bytes.end(), {9, 10, 11, 12, 13, 14, 15, 16});
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  const char* path = file.c_str();
  ASSERT_TRUE(sGetGLU().createTextureFromFile(path, 2, 1, target, name));
  u8 two[8] = {};
  g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, two);
  // The first pixel is 9, 10, 11, 12 with alpha 9; any 0xCC here would mean that the preamble was
  // taken for pixels.
  EXPECT_EQ(std::vector<u8>(two, two + 8), (std::vector<u8>{10, 11, 12, 9, 14, 15, 16, 13}));
  std::remove(path);
  // With the file gone the loader must report failure.
  EXPECT_FALSE(sGetGLU().createTextureFromFile(path, 2, 1, target, name));
}

TEST_F(DdsGLTest, CubeMapUploadsSixFaces) {
  if (!s3tc()) GTEST_SKIP() << "the driver has no S3TC";
  const dds::Header header = dds::dxtHeader('5', 8, 8, 4, true);
  const std::vector<u8> bytes = dds::writeImage(header);
  unsigned target = 0, name = 0;
  ASSERT_TRUE(sGetGLU().createTextureFromMem(bytes.data(), static_cast<u32>(bytes.size()), 0, 0, target, name));
  EXPECT_EQ(target, static_cast<unsigned>(GL_TEXTURE_CUBE_MAP_ARB));
  // Of the four levels 8, 4, 2 and 1, only the first two hold a full block.
  EXPECT_EQ(maxLevel(GL_TEXTURE_CUBE_MAP_ARB), 1);
  for (u32 face = 0; face < 6; ++face) {
    for (u32 level = 0; level < 2; ++level) {
      const std::vector<u8> want = dds::levelBytes(header, {}, face, level);
      std::vector<u8> got(want.size());
      // The six face targets have consecutive values, from positive X to negative Z, which is also
      // the order of the faces in a DDS file.
      g_gl.glGetCompressedTexImageARB(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + face, static_cast<GLint>(level),
                                      got.data());
      EXPECT_EQ(got, want) << face << "/" << level;
    }
  }
}

// Files another tool writes read back through the loader with their
// pixels: ImageMagick's uncompressed, DXT1 and DXT5 DDS files of an 8 x 8
// image, with the mip levels it adds. The block formats get four blocks of
// one colour each (which both codes keep exactly, alpha too in DXT5); the
// uncompressed file gets a different colour in every pixel.
TEST_F(DdsGLTest, ImageMagicksFilesReadBackWithTheirPixels) {
  if (std::system("convert -version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "ImageMagick's convert is not installed (scripts/deps.sh installs it)";
  }
  if (!s3tc()) GTEST_SKIP() << "the driver has no S3TC";
  constexpr int kSide = 8;
  using Pixel = std::array<u8, 4>;  // red, green, blue, alpha
  // For x and y up to 7 the channels stay within a byte: at most 217, 206 and 210, and alpha runs
  // from 255 down to 255 - 119 - 35 = 101.
  auto gradient = [](int x, int y) -> Pixel {
    return {static_cast<u8>(x * 31), static_cast<u8>(y * 29 + 3), static_cast<u8>((x + y) * 15),
            static_cast<u8>(255 - x * 17 - y * 5)};
  };
  auto blocks = [](bool alpha) {
    // alpha is captured by value because the returned function outlives the call that made it.
    return [alpha](int x, int y) -> Pixel {
      const Pixel kBlocks[4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {255, 255, 255, 255}};
      // Picks the quadrant: pixel (5, 2) gives 0 * 2 + 1, the green block.
      Pixel p = kBlocks[(y / 4) * 2 + x / 4];
      // The DXT1 case is written opaque, so its expected alpha is 255 throughout.
      if (!alpha) p[3] = 255;
      return p;
    };
  };
  struct Case {
    const char* compression;
    std::function<Pixel(int, int)> image;
    GLint lastLevel;  // the block formats' levels stop at 4 x 4
  };
  // Uncompressed levels go on through 8, 4, 2 and 1, so the last is 3.
  const Case cases[] = {
      {"none", gradient, 3},
      {"dxt1", blocks(false), 1},
      {"dxt5", blocks(true), 1},
  };
  vrtest::TempDir dir("dds_imagemagick");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compression);
    // A PAM picture is this text header followed directly by the raw channel bytes. Width and
    // height in the text must agree with kSide.
    std::string pam = "P7\nWIDTH 8\nHEIGHT 8\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        for (u8 channel : c.image(x, y)) pam += static_cast<char>(channel);
      }
    }
    // The picture contains zero bytes, so it is handed over by its iterators and not as a C
    // string.
    dir.write("in.pam", std::vector<unsigned char>(pam.begin(), pam.end()));
    const std::string out = dir.file(std::string(c.compression) + ".dds");
    const std::string make = "convert " + dir.file("in.pam") + " -define dds:compression=" + c.compression + " " + out;
    ASSERT_EQ(std::system((make + " >/dev/null 2>&1").c_str()), 0) << make;
    std::ifstream in(out, std::ios::binary);
    const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    unsigned target = 0, name = 0;
    ASSERT_TRUE(sGetGLU().createTextureFromMem(bytes.data(), static_cast<u32>(bytes.size()), 0, 0, target, name));
    EXPECT_EQ(target, static_cast<unsigned>(GL_TEXTURE_2D));
    EXPECT_EQ(levelParameter(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH), kSide);
    EXPECT_EQ(maxLevel(GL_TEXTURE_2D), c.lastLevel);
    std::vector<u8> back(kSide * kSide * 4);
    g_gl.glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
    int wrong = 0;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        const Pixel want = c.image(x, y);
        for (int channel = 0; channel < 4; ++channel) {
          // Pixel (1, 2), channel 3 is byte (2 * 8 + 1) * 4 + 3 = 71.
          const int got = back[(y * kSide + x) * 4 + channel];
          // The count rises with every wrong channel, but only the first four are printed in full;
          // the check after the loops gives the total.
          if (got != want[channel] && ++wrong <= 4) {
            ADD_FAILURE() << "pixel (" << x << ", " << y << ") channel " << channel << ": " << got << ", not "
                          << int{want[channel]};
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Short programs of both models.
constexpr char kArbVertex[] =
    "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";
constexpr char kGlslVertex[] = "void main() { gl_Position = gl_Vertex; }\n";
constexpr char kGlslFragment[] = "void main() { gl_FragColor = vec4(1.0); }\n";
constexpr char kGlslBroken[] = "void main() {\n  gl_Position = undefinedName;\n}\n";

int len(const char* text) { return static_cast<int>(std::char_traits<char>::length(text)); }

TEST_F(DdsGLTest, ArbProgramsCompileAndReportErrors) {
  // The ARB compile is tried only where the driver offers vertex programs; the refusal at the end
  // of the test is expected either way.
  if (ov::g_glh_helper.has(ov::GLCap::vertex_program)) {
    unsigned arb = 0;
    ASSERT_TRUE(sGetGLU().createVertexShader_LowLevel(len(kArbVertex), kArbVertex, &arb));
    EXPECT_NE(arb, 0u);
    unsigned again = arb;
    EXPECT_TRUE(sGetGLU().createVertexShader_LowLevel(len(kArbVertex), kArbVertex, &again));
    EXPECT_EQ(again, arb);  // reused
  }
  // A shader object target is not valid for the low-level path, which takes program targets.
  EXPECT_FALSE(sGetGLU().generateShader_LowLevel(GL_VERTEX_SHADER_ARB, len(kArbVertex), kArbVertex, nullptr));
}

TEST_F(DdsGLTest, ShaderObjectsCompileLinkAndReportErrors) {
  ASSERT_TRUE(ov::g_glh_helper.has(ov::GLCap::shader_objects));
  unsigned vs = 0, fs = 0;
  ASSERT_TRUE(sGetGLU().createVertexShader_HighLevel(len(kGlslVertex), kGlslVertex, &vs));
  ASSERT_TRUE(sGetGLU().createPixelShader_HighLevel(len(kGlslFragment), kGlslFragment, &fs));
  unsigned reuse = vs;
  EXPECT_TRUE(sGetGLU().createVertexShader_HighLevel(len(kGlslVertex), kGlslVertex, &reuse));
  EXPECT_EQ(reuse, vs);
  unsigned otherKind = vs;  // a vertex shader is not reused for a fragment one
  EXPECT_TRUE(sGetGLU().createPixelShader_HighLevel(len(kGlslFragment), kGlslFragment, &otherKind));
  EXPECT_NE(otherKind, vs);

  // Earlier output is dropped, so the text found below comes from the broken shader.
  console.clear();
  unsigned broken = 0;
  EXPECT_FALSE(sGetGLU().createVertexShader_HighLevel(len(kGlslBroken), kGlslBroken, &broken));
  EXPECT_EQ(broken, 0u);
  EXPECT_TRUE(console.contains("undefinedName")) << "the compile log is printed";
  // The reverse mix-up: an ARB program target given to the path for shader objects.
  EXPECT_FALSE(sGetGLU().generateShader_HighLevel(GL_VERTEX_PROGRAM_ARB, 1, "x", &broken));
  EXPECT_TRUE(console.contains("generateShaderObject: target must be GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB"));

  const GLhandleARB program = g_gl.glCreateProgramObjectARB();
  g_gl.glAttachObjectARB(program, vs);
  g_gl.glAttachObjectARB(program, fs);
  EXPECT_TRUE(sGetGLU().linkShader_HighLevel(program));
  EXPECT_FALSE(sGetGLU().linkShader_HighLevel(vs));  // not a program object
  g_gl.glDeleteObjectARB(program);
  // Takes the error that the deliberate misuse may have left, which TearDown would otherwise
  // report.
  g_gl.glGetError();
}

// Runs against recorded entry points, so failures can be staged and the calls counted. The version
// and extension strings must be in place before init_extensions, and the call list is cleared
// before each step whose calls are counted from zero.
TEST(GLUtilRecorded, FailedProgramsLeaveNoObjectAndNamesAreReused) {
  ov::GLRecorder recorder;
  recorder.glStrings[GL_VERSION] = "1.1";
  recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_program GL_ARB_shader_objects";
  ov::g_glh_helper.init_extensions();
  vrtest::ConsoleCapture console;

  // ARB: the driver reports an error at position 12.
  recorder.integers[GL_PROGRAM_ERROR_POSITION_ARB] = {12};
  // The name generated for the failed program must be deleted once and must not reach the caller,
  // whose variable stays 0.
  recorder.nextName = 5;
  unsigned name = 0;
  EXPECT_FALSE(sGetGLU().createPixelShader_LowLevel(3, "bad", &name));
  EXPECT_EQ(name, 0u);
  EXPECT_EQ(recorder.countOf("glDeleteProgramsARB"), 1u);
  EXPECT_TRUE(console.contains("Error : line=12"));
  // A name passed in that is a program is reused, and kept when it fails.
  recorder.setResult(ov::GLEntry::glIsProgramARB, 1);
  name = 3;
  recorder.calls.clear();
  EXPECT_FALSE(sGetGLU().createPixelShader_LowLevel(3, "bad", &name));
  EXPECT_EQ(name, 3u);
  EXPECT_EQ(recorder.countOf("glGenProgramsARB"), 0u);
  EXPECT_EQ(recorder.countOf("glDeleteProgramsARB"), 0u);
  // -1 is the driver's answer for a program without an error.
  recorder.integers[GL_PROGRAM_ERROR_POSITION_ARB] = {-1};
  recorder.calls.clear();
  EXPECT_TRUE(sGetGLU().createPixelShader_LowLevel(4, "good", &name));
  // The program is loaded under the caller's name 3 and not under a new one.
  EXPECT_EQ(recorder.count(ov::GLRecorder::text("glBindProgramARB", GL_FRAGMENT_PROGRAM_ARB, 3u)), 1u);

  // GLSL: the compile status stays 0; the object made is deleted.
  recorder.setResult(ov::GLEntry::glCreateShaderObjectARB, 77);
  recorder.calls.clear();
  name = 0;
  EXPECT_FALSE(sGetGLU().createVertexShader_HighLevel(3, "bad", &name));
  EXPECT_EQ(name, 0u);
  EXPECT_EQ(recorder.count(ov::GLRecorder::text("glDeleteObjectARB", 77u)), 1u);
  console.clear();
  // The recorder does not present 77 as a program object, so the call must be refused before
  // anything is linked.
  EXPECT_FALSE(sGetGLU().linkShader_HighLevel(77));
  EXPECT_EQ(recorder.countOf("glLinkProgramARB"), 0u);
}

TEST(GLUtilText, PutConsoleSeparatePrintsEveryEndedRun) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // Two separators in a row give a line with only the indent, while one at the very end adds no
  // empty line. The last run is printed even if no separator follows it, and an empty text prints
  // nothing.
  const Case cases[] = {
      {"a b", {"  a\n", "  b\n"}},
      {"a  b ", {"  a\n", "  \n", "  b\n"}},
      {"", {}},
      {"line\n", {"  line\n"}},
  };
  for (const Case& c : cases) {
    vrtest::ConsoleCapture console;
    // The case that starts with 'l' is split at line ends, the others at spaces. For the empty
    // text the first character is the terminating zero, so reading it is valid.
    ov::glh_util::putConsoleSeparate(c.text, c.text[0] == 'l' ? '\n' : ' ');
    EXPECT_EQ(console.lines(), c.lines) << c.text;
  }
}

}  // namespace

}  // namespace dds_gl_test
