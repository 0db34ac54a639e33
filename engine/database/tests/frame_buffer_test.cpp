// Render targets on the recording driver: framebuffer objects with their
// attachments, the fall back to pbuffers, the pbuffer configuration request,
// the target switch and the copies into textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/Texture.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"

namespace frame_buffer_test {

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSceneFrameBuffer;
using ov::GLEntry;
using ov::GLRecorder;
using ov::_sSerial::_sTexture;
using Calls = std::vector<std::string>;

// Builds an expected entry with the recorder's own formatter, so that it can be compared as a
// string with a recorded call.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// Only the addresses matter: they give two distinct non-null handles that nothing here reads
// through.
char g_windowContext, g_pbufferContext;
const u64 kWindowContext = reinterpret_cast<uintptr_t>(&g_windowContext);
const u64 kPBufferContext = reinterpret_cast<uintptr_t>(&g_pbufferContext);
constexpr Window kWindow = 42;
constexpr GLXPbufferSGIX kPBuffer = 77;

// The pbuffer configurations the fake driver offers: one attribute map each.
struct FakeConfigs {
  static inline std::vector<std::map<int, int>> configs;
  static inline std::vector<int> asked;  // the last request, as pairs

  // Takes the place of glXChooseFBConfigSGIX. It keeps the request for askedFor and offers all of
  // configs unfiltered, so finding a match is left to the code under test.
  static GLXFBConfigSGIX* choose(Display*, int, int* list, int* count) {
    asked.clear();
    // The list holds attribute and value in turn and ends with None in an attribute's place, hence
    // the step of 2.
    for (int* p = list; *p != None; p += 2) {
      asked.push_back(p[0]);
      asked.push_back(p[1]);
    }
    *count = static_cast<int>(configs.size());
    if (configs.empty()) return nullptr;
    // Heap memory, because GLX hands this array over to the caller to release.
    auto* out = static_cast<GLXFBConfigSGIX*>(std::calloc(configs.size(), sizeof(GLXFBConfigSGIX)));
    // A handle is the index plus 1, so that the first one is not null; attribute subtracts the 1
    // again. The entry at index 1 gets handle 2.
    for (size_t i = 0; i < configs.size(); ++i) out[i] = reinterpret_cast<GLXFBConfigSGIX>(i + 1);
    return out;
  }
  // Attributes absent from the map read as 0. The returned 0 is GLX's Success.
  static int attribute(Display*, GLXFBConfigSGIX config, int which, int* value) {
    const auto& c = configs[reinterpret_cast<uintptr_t>(config) - 1];
    auto it = c.find(which);
    *value = it != c.end() ? it->second : 0;
    return 0;
  }
  // Gives the value from the last request, or -1 if the attribute was not in it, which keeps a
  // missing attribute apart from one asked for as 0.
  static int askedFor(int which) {
    for (size_t i = 0; i + 1 < asked.size(); i += 2) {
      if (asked[i] == which) return asked[i + 1];
    }
    return -1;
  }
};

// Attributes not listed here, such as GLX_SAMPLE_BUFFERS_ARB, read as 0 through
// FakeConfigs::attribute.
std::map<int, int> config(int r, int g, int b, int a, int depth, int stencil, int samples, int visual) {
  return {{GLX_RED_SIZE, r},       {GLX_GREEN_SIZE, g},        {GLX_BLUE_SIZE, b},
          {GLX_ALPHA_SIZE, a},     {GLX_DEPTH_SIZE, depth},    {GLX_STENCIL_SIZE, stencil},
          {GLX_SAMPLES_ARB, samples}, {GLX_X_VISUAL_TYPE, visual}};
}

// Gives each test a fake display, a recorder in place of the driver and a 640 x 480 primary
// target. The recorder answers with the results set here, so a test that changes the current
// context has to set the new answers itself.
class FrameBufferTest : public testing::Test {
 protected:
  void SetUp() override {
    ov::g_pDisplay = reinterpret_cast<Display*>(&displayStorage);
    ov::g_hWin = kWindow;
    // Set anew for each test, because it is static and one of the tests switches it off.
    _sScene::_bIsUseFBO = true;
    load("GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil GL_EXT_copy_texture",
         "GLX_SGIX_fbconfig GLX_SGIX_pbuffer");
    // On the heap, because a visual returned by glXChooseVisual is the caller's to free.
    recorder.setResult(GLEntry::glXChooseVisual, reinterpret_cast<uintptr_t>(std::calloc(1, sizeof(XVisualInfo))));
    recorder.setResult(GLEntry::glXCreateContext, kWindowContext);
    recorder.setResult(GLEntry::glCheckFramebufferStatusEXT, GL_FRAMEBUFFER_COMPLETE_EXT);
    recorder.setResult(GLEntry::glXCreateContextWithConfigSGIX, kPBufferContext);
    recorder.setResult(GLEntry::glXCreateGLXPbufferSGIX, kPBuffer);
    // The window's context is current.
    recorder.setResult(GLEntry::glXGetCurrentContext, kWindowContext);
    recorder.setResult(GLEntry::glXGetCurrentDrawable, kWindow);
    _sSceneFrameBuffer::Param param;
    param.width = 640;
    param.height = 480;
    // Comes after the extensions and results above, so that initialize finds them in place.
    ASSERT_TRUE(primary.initialize(&param));
    _sScene::_pPrimaryFrameBuffer = &primary;
    // The render cache is static too, and must not name a target of an earlier test.
    _sRender::bk_pFrameBuffer = nullptr;
    _sRender::bk_fb = 0;
    // The two differ only in visual type, so picking the second shows that the visual is looked
    // at.
    FakeConfigs::configs = {config(8, 8, 8, 8, 24, 8, 0, GLX_NONE), config(8, 8, 8, 8, 24, 8, 0, GLX_TRUE_COLOR)};
    // Made-up ids without GL textures behind them. 21 and 22 let a recorded call show which
    // texture went to which attachment.
    colour->glTextureID = 21;
    depth->glTextureID = 22;
    // Drops the calls made by the setup, since tests compare whole call lists.
    recorder.calls.clear();
  }
  // The static pointers are cleared before the primary is terminated, and the display goes after
  // that, in case the release still uses it.
  void TearDown() override {
    _sScene::_pPrimaryFrameBuffer = nullptr;
    _sRender::bk_pFrameBuffer = nullptr;
    _sRender::bk_fb = 0;
    primary.terminate();
    colour->unlink();
    depth->unlink();
    ov::g_pDisplay = nullptr;
    ov::g_hWin = 0;
  }

  // Makes the driver advertise the given extensions and runs the detection again. Tests also call
  // it halfway to change the set, and can rely on an empty call list afterwards.
  void load(const std::string& extensions, const std::string& glx) {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    recorder.glxExtensions = glx;
    ov::g_glh_helper.init_extensions();
    // Set after init_extensions, so that the entry points it loads do not replace the two fakes.
    ov::g_gl.glXChooseFBConfigSGIX = &FakeConfigs::choose;
    ov::g_gl.glXGetFBConfigAttribSGIX = &FakeConfigs::attribute;
    recorder.calls.clear();
  }

  // A framebuffer-object target with both textures and packed stencil.
  _sSceneFrameBuffer::Param objectParam(u32 samples = 0) {
    // A request, not a promise: with samples above 0, or without packed depth and stencil, a
    // target made from it ends up as a pbuffer.
    _sSceneFrameBuffer::Param p;
    p.width = 512;
    p.height = 256;
    p.samples = samples;
    p.colorFormat = _sScene::TEXFMT_RGBA8;
    p.depthBits = 24;
    p.stencilBits = 8;
    p.useFBO = true;
    p.colorTexture = colour;
    p.depthTexture = depth;
    return p;
  }

  static _sTexture* newTexture() { return static_cast<_sTexture*>(_sTexture::getClassObject()->_create()); }

  char displayStorage = 0;
  // Declared before primary, so it still exists when primary is destroyed.
  GLRecorder recorder;
  vrtest::ConsoleCapture console;
  _sSceneFrameBuffer primary;
  _sTexture* colour = newTexture();
  _sTexture* depth = newTexture();
};

TEST_F(FrameBufferTest, FrameBufferObjectAttachesItsTextures) {
  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param = objectParam();
  ASSERT_TRUE(target.initialize(&param));
  const u32 fbo = target.getFrameBufferObject();
  ASSERT_NE(fbo, 0u);
  EXPECT_TRUE(target.getParam().useFBO);
  EXPECT_EQ(target.getDrawable(), nullptr);
  // The whole list counts, in order. The linear filters matter because GL's default minifying
  // filter wants mipmaps, and a texture without them would be incomplete. Texture 22 is attached
  // twice, as depth and as stencil. The last call unbinds the object, so that initialize does not
  // change where drawing goes.
  const Calls made = {
      call("glGenFramebuffersEXT", 1, &fbo),
      call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, fbo),
      call("glBindTexture", GL_TEXTURE_2D, 21u),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
      call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 21u, 0),
      call("glBindTexture", GL_TEXTURE_2D, 22u),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
      call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR),
      call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 22u, 0),
      call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, 22u, 0),
      call("glCheckFramebufferStatusEXT", GL_FRAMEBUFFER_EXT),
      call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0u),
  };
  EXPECT_EQ(recorder.calls, made);

  // Switching to it binds it and attaches the textures again; a second
  // switch to the same target makes no GL call at all.
  recorder.calls.clear();
  _sRender::setRenderTarget(&target, false, true);
  // The filters and the status check belong to initialize and do not come again, nor does the
  // stencil attachment.
  EXPECT_EQ(recorder.calls,
            (Calls{call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, fbo),
                   call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                        21u, 0),
                   call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D,
                        22u, 0)}));
  EXPECT_EQ(_sRender::bk_fb, fbo);
  EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &target);
  recorder.calls.clear();
  _sRender::setRenderTarget(&target, false, true);
  EXPECT_TRUE(recorder.calls.empty());

  // Back to the primary: the object is unbound, and the window's context,
  // already current, is not switched.
  _sRender::setRenderTarget(nullptr, false, false);
  // Both context and drawable are queried, since one context can be current on different
  // drawables.
  EXPECT_EQ(recorder.calls, (Calls{call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0u),
                                   call("glXGetCurrentContext"), call("glXGetCurrentDrawable")}));
  EXPECT_EQ(recorder.countOf("glXMakeCurrent"), 0u);
  EXPECT_EQ(_sRender::bk_fb, 0u);
  EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &primary);

  // A target released while current is left for the primary first, and the
  // cache no longer names its object.
  _sRender::setRenderTarget(&target, false, true);
  recorder.calls.clear();
  target.terminate();
  // The order matters: the object is unbound first and deleted last, so drawing is back on the
  // primary before the object goes.
  EXPECT_EQ(recorder.calls.front(), call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0u));
  EXPECT_EQ(recorder.count(call("glDeleteFramebuffersEXT", 1, &fbo)), 1u);
  EXPECT_EQ(recorder.calls.back(), call("glDeleteFramebuffersEXT", 1, &fbo));
  EXPECT_EQ(target.getFrameBufferObject(), 0u);
  // GL may give out a deleted name again, and a cache still holding it could take a new object for
  // the bound one.
  EXPECT_EQ(_sRender::bk_fb, 0u);
  EXPECT_EQ(_sRender::bk_pFrameBuffer, nullptr);
}

// Each case asks for an object and must end with a usable pbuffer. Samples, the switch and missing
// packed stencil rule the object out before one is generated. The two bad statuses show only after
// it is made, so it has to be deleted again.
TEST_F(FrameBufferTest, FrameBufferObjectsBecomePBuffersWhenTheyCannotBeMade) {
  struct Case {
    const char* name;
    u32 samples;
    bool useFBO;         // _sScene::_bIsUseFBO
    GLenum status;       // of the made object
    bool packed;         // packed depth-stencil advertised
    bool triesObject;    // an object is generated (and deleted again)
    const char* console;
  };
  const Case cases[] = {
      {"4 samples", 4, true, GL_FRAMEBUFFER_COMPLETE_EXT, true, false, "!!! ignore DirectTextureRendering !!!!"},
      {"objects switched off", 0, false, GL_FRAMEBUFFER_COMPLETE_EXT, true, false,
       "!!! ignore DirectTextureRendering !!!!"},
      {"unsupported object", 0, true, GL_FRAMEBUFFER_UNSUPPORTED_EXT, true, true, "GL_FRAMEBUFFER_UNSUPPORTED_EXT"},
      {"incomplete object", 0, true, GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT, true, true, "incomplete"},
      {"no packed depth and stencil", 0, true, GL_FRAMEBUFFER_COMPLETE_EXT, false, false, "create PBuffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Also empties the recorder, so the counts below belong to this case.
    load(c.packed ? "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil" : "GL_EXT_framebuffer_object",
         "GLX_SGIX_fbconfig GLX_SGIX_pbuffer");
    _sScene::_bIsUseFBO = c.useFBO;
    recorder.setResult(GLEntry::glCheckFramebufferStatusEXT, c.status);
    console.clear();
    _sSceneFrameBuffer target;
    _sSceneFrameBuffer::Param param = objectParam(c.samples);
    ASSERT_TRUE(target.initialize(&param));
    // The target notes the fall back in its own copy of the parameters, so whoever needs the real
    // kind has to ask getParam.
    EXPECT_FALSE(target.getParam().useFBO);
    EXPECT_TRUE(param.useFBO);  // the caller's parameters are not changed
    EXPECT_EQ(target.getFrameBufferObject(), 0u);
    EXPECT_EQ(recorder.countOf("glGenFramebuffersEXT"), c.triesObject ? 1u : 0u);
    EXPECT_EQ(recorder.countOf("glDeleteFramebuffersEXT"), c.triesObject ? 1u : 0u);
    EXPECT_TRUE(console.contains(c.console));
    ASSERT_NE(target.getDrawable(), nullptr);
    EXPECT_EQ(target.getDrawable()->drawable, kPBuffer);
    EXPECT_EQ(target.getDrawable()->display, ov::g_pDisplay);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(target.getDrawable()->context), kPBufferContext);
    // The 4 samples that ruled out the object are still asked of the pbuffer.
    EXPECT_EQ(FakeConfigs::askedFor(GLX_SAMPLES_ARB), static_cast<int>(c.samples));
    // The exactly matching configuration on a true-colour visual (the
    // second); with samples asked none matches and the first is taken.
    EXPECT_TRUE(console.contains(c.samples == 0 ? "selected PBuffer pixelformat: 1"
                                                : "can't Find PBuffer pixelformat"));

    // From here on only the release is recorded. The context goes before its pbuffer, and the
    // exact list also shows that releasing a target that is not current switches nothing.
    recorder.calls.clear();
    target.terminate();
    EXPECT_EQ(recorder.calls, (Calls{call("glXDestroyContext", ov::g_pDisplay, &g_pbufferContext),
                                     call("glXDestroyGLXPbufferSGIX", ov::g_pDisplay, kPBuffer)}));
    recorder.calls.clear();
  }
}

// Checks how a colour format and a sample count turn into a GLX request. The fields from
// renderType to askedSamples are values the request must contain, while storedSamples is what the
// target keeps in its own parameters.
TEST_F(FrameBufferTest, PBufferRequest) {
  struct Case {
    const char* name;
    u32 format;
    u32 samples;
    int renderType, red, alpha, sampleBuffers, askedSamples;
    u32 storedSamples;
    const char* console;
  };
  // RGBA8 passes its 4 samples on with one sample buffer. The two float formats drop theirs to 0,
  // in the request and in the stored parameters alike. Red and alpha are bits per channel, so
  // 5-6-5 asks for 5 and 0. Format 7 is reported and then handled like RGBA8.
  const Case cases[] = {
      {"bytes with multisampling", _sScene::TEXFMT_RGBA8, 4, GLX_RGBA_BIT_SGIX, 8, 8, 1, 4, 4, "create PBuffer"},
      {"half floats never multisample", _sScene::TEXFMT_RGBA16F, 4, GLX_RGBA_FLOAT_BIT_ARB, 16, 16, 0, 0, 0,
       "!!! ignore MultiSample !!!!"},
      {"single red float", _sScene::TEXFMT_R32F, 2, GLX_RGBA_FLOAT_BIT_ARB, 32, 0, 0, 0, 0,
       "!!! ignore MultiSample !!!!"},
      {"5-6-5", _sScene::TEXFMT_RGB5, 0, GLX_RGBA_BIT_SGIX, 5, 0, 0, 0, 0, "create PBuffer"},
      {"unknown format", 7, 0, GLX_RGBA_BIT_SGIX, 8, 8, 0, 0, 0, "unknown TEXTURE_FORMAT='7'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    _sSceneFrameBuffer target;
    _sSceneFrameBuffer::Param param;
    param.width = 64;
    param.height = 32;
    param.samples = c.samples;
    param.colorFormat = c.format;
    param.depthBits = 24;
    ASSERT_TRUE(target.initialize(&param));
    EXPECT_EQ(FakeConfigs::askedFor(GLX_DRAWABLE_TYPE_SGIX), GLX_PBUFFER_BIT_SGIX);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_RENDER_TYPE_SGIX), c.renderType);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_DOUBLEBUFFER), False);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_RED_SIZE), c.red);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_ALPHA_SIZE), c.alpha);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_DEPTH_SIZE), 24);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_SAMPLE_BUFFERS_ARB), c.sampleBuffers);
    EXPECT_EQ(FakeConfigs::askedFor(GLX_SAMPLES_ARB), c.askedSamples);
    EXPECT_EQ(target.getParam().samples, c.storedSamples);
    EXPECT_TRUE(console.contains(c.console));
    // No configuration is exact here: the first one is taken, with a report.
    EXPECT_TRUE(console.contains("can't Find PBuffer pixelformat"));
    // Handle 1 is the first entry of configs, and 64 x 32 is the size from the parameters. &c only
    // fills the place of the attribute list, as any pointer does.
    EXPECT_EQ(recorder.count(call("glXCreateGLXPbufferSGIX", ov::g_pDisplay, reinterpret_cast<GLXFBConfigSGIX>(1),
                                  64u, 32u, &c)),
              1u);
    // This loop does not call load, so the list is emptied by hand before the next case counts its
    // creation.
    recorder.calls.clear();
  }
}

TEST_F(FrameBufferTest, PBufferTargetSwitchesContexts) {
  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param;
  param.width = 64;
  param.height = 64;
  param.colorFormat = _sScene::TEXFMT_RGBA8;
  param.depthBits = 24;
  param.stencilBits = 8;
  ASSERT_TRUE(target.initialize(&param));
  recorder.calls.clear();
  _sRender::setRenderTarget(&target, false, true);
  ASSERT_GE(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[0], call("glXGetCurrentContext"));
  // The recorder reports the window's context as current, so a switch is needed. It has to name
  // the pbuffer and the pbuffer's context together.
  EXPECT_EQ(recorder.calls[1], call("glXMakeCurrent", ov::g_pDisplay, kPBuffer, &g_pbufferContext));
  EXPECT_EQ(recorder.calls[2], call("glPolygonMode", GL_FRONT, GL_FILL));  // the cache follows the context
  EXPECT_EQ(_sRender::bk_pFrameBuffer, &target);
  // The recorder does not follow glXMakeCurrent, so the test tells it that the pbuffer is now
  // current. Otherwise the way back would find the window already current and skip the switch.
  recorder.setResult(GLEntry::glXGetCurrentContext, kPBufferContext);
  recorder.setResult(GLEntry::glXGetCurrentDrawable, kPBuffer);

  // Released while current: back on the window first.
  recorder.calls.clear();
  target.terminate();
  ASSERT_GE(recorder.calls.size(), 2u);
  // The window's drawable and context are restored together, so the pbuffer is no longer in use
  // when it is destroyed.
  EXPECT_EQ(recorder.calls[1], call("glXMakeCurrent", ov::g_pDisplay, kWindow, &g_windowContext));
  EXPECT_EQ(recorder.count(call("glXDestroyGLXPbufferSGIX", ov::g_pDisplay, kPBuffer)), 1u);
  EXPECT_EQ(_sRender::bk_pFrameBuffer, nullptr);
}

TEST_F(FrameBufferTest, WithoutPBuffersNothingIsMade) {
  load("GL_EXT_framebuffer_object", "");
  _sSceneFrameBuffer target;
  // The 4 samples rule out an object and the empty GLX list rules out a pbuffer, so initialize has
  // nothing left to make and returns false.
  _sSceneFrameBuffer::Param param = objectParam(4);
  // This message is expected on stderr, not in the captured console.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(target.initialize(&param));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("GLX_SGIX_pbuffer"), std::string::npos);
  EXPECT_EQ(target.getDrawable(), nullptr);
  EXPECT_EQ(recorder.countOf("glXCreateContextWithConfigSGIX"), 0u);
  EXPECT_FALSE(target.initialize(nullptr));
}

TEST_F(FrameBufferTest, NoConfigurationAtAllEndsTheProcess) {
  // The threadsafe style starts the test binary again for the child process instead of carrying on
  // in a forked copy.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FakeConfigs::configs.clear();
  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param;
  param.width = 64;
  param.height = 64;
  param.colorFormat = _sScene::TEXFMT_RGBA8;
  // Runs in the child, which has to exit with 255 and print the text on stderr. The target of the
  // parent process stays uninitialized.
  EXPECT_EXIT(target.initialize(&param), testing::ExitedWithCode(255), "no pbuffer configuration");
}

// Callers count rows from the top, GL from the bottom. For a 64 x 32 region at 0, 0 the source row
// is 480 - 0 - 32 = 448 in the target and the destination row 256 - 0 - 32 = 224 in the texture.
// The copying cases below all expect these two numbers.
TEST_F(FrameBufferTest, CopyTurnsTopLeftIntoGLCoordinates) {
  _sSceneFrameBuffer target;
  _sSceneFrameBuffer::Param param = objectParam();
  param.width = 640;
  param.height = 480;
  ASSERT_TRUE(target.initialize(&param));
  const u32 fbo = target.getFrameBufferObject();
  _sTexture* into = newTexture();
  // Set by hand, as no GL texture is made. The height of 256 is what the destination row is worked
  // out from.
  into->glTextureID = 31;
  into->width = into->height = 256;
  into->format = _sScene::TEXFMT_RGBA8;

  const void* buffer = &param;  // any pointer: recorded as "ptr"
  struct Case {
    const char* name;
    const char* extensions;
    u8 flag;
    u8 format;
    Calls copy;  // between taking the target and giving it back
  };
  // With GL_EXT_copy_texture the driver copies by itself. Without it the pixels are read back as
  // floats and uploaded, and a depth texture uses GL_DEPTH_COMPONENT for both steps.
  const Case cases[] = {
      {"copy inside the driver", "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil GL_EXT_copy_texture",
       _sTexture::kColorTargetFlags, _sScene::TEXFMT_RGBA8,
       {call("glBindTexture", GL_TEXTURE_2D, 31u),
        call("glCopyTexSubImage2D", GL_TEXTURE_2D, 0, 0, 224, 0, 448, 64, 32)}},
      {"read back and upload", "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil",
       _sTexture::kColorTargetFlags, _sScene::TEXFMT_RGBA8,
       {call("glBindTexture", GL_TEXTURE_2D, 31u), call("glReadPixels", 0, 448, 64, 32, GL_RGBA, GL_FLOAT, buffer),
        call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 224, 64, 32, GL_RGBA, GL_FLOAT, buffer)}},
      {"depth read back", "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil",
       _sTexture::kDepthTargetFlags, _sScene::TEXFMT_DEPTH24,
       {call("glBindTexture", GL_TEXTURE_2D, 31u),
        call("glReadPixels", 0, 448, 64, 32, GL_DEPTH_COMPONENT, GL_FLOAT, buffer),
        call("glTexSubImage2D", GL_TEXTURE_2D, 0, 0, 224, 64, 32, GL_DEPTH_COMPONENT, GL_FLOAT, buffer)}},
      {"not owned", "GL_EXT_framebuffer_object GL_EXT_packed_depth_stencil GL_EXT_copy_texture", 0,
       _sScene::TEXFMT_RGBA8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.extensions, "");
    // An empty cache makes each case start alike, so the switch to the target is recorded in full.
    _sRender::bk_pFrameBuffer = nullptr;
    _sRender::bk_fb = 0;
    into->runtimeFlag = c.flag;
    into->format = c.format;
    target.copyFrameToTexture(into, 0, 0, 0, 0, 64, 32, true);
    // Ownership is checked before the switch: for a texture that is not owned, not even a bind is
    // recorded.
    if (c.copy.empty()) {
      EXPECT_TRUE(recorder.calls.empty());
      continue;
    }
    // Taking the target costs the same three calls as setRenderTarget in the first test: the bind,
    // then colour and depth.
    Calls expected = {call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, fbo)};
    expected.push_back(
        call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, 21u, 0));
    expected.push_back(
        call("glFramebufferTexture2DEXT", GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, 22u, 0));
    expected.insert(expected.end(), c.copy.begin(), c.copy.end());
    // Back to the primary, which was current before.
    expected.push_back(call("glBindFramebufferEXT", GL_FRAMEBUFFER_EXT, 0u));
    // Keeps the iterator range below inside the recorded calls. Only the beginning is compared,
    // because the return to the primary may add context queries after the unbind.
    ASSERT_GE(recorder.calls.size(), expected.size());
    EXPECT_EQ(Calls(recorder.calls.begin(), recorder.calls.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_EQ(_sRender::bk_fb, 0u);
    EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &primary);
  }
  into->unlink();
}

}  // namespace

}  // namespace frame_buffer_test
