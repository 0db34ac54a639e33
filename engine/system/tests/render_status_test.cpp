// The render state cache, the frame wait and the render target switch on the
// recording driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/system/tests/TestHooks.h"

namespace render_status_test {

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSystem;
using ov::GLRecorder;
using Calls = std::vector<std::string>;

// Formats an expected call with the recorder's own formatter, so that expected and recorded calls
// can be compared as plain strings.
template <typename... A>
std::string call(const char* name, A... args) {
  return GLRecorder::text(name, args...);
}

// Each test gets a fresh recorder, but the engine's state is static and outlives it, hence the
// reset on both sides of a test.
class RenderStatusTest : public testing::Test {
 protected:
  void SetUp() override { vrtest::resetEngine(); }
  void TearDown() override { vrtest::resetEngine(); }

  // Plays a driver with the given extensions. The strings must be in place before init_extensions
  // reads them, and the calls are cleared last so that the queries made while loading do not show
  // up in a test's expected list.
  void load(const std::string& extensions, const std::string& glxExtensions = "") {
    recorder.glStrings[GL_VERSION] = "1.1";
    recorder.glStrings[GL_EXTENSIONS] = extensions;
    recorder.glxExtensions = glxExtensions;
    ov::g_glh_helper.init_extensions();
    recorder.calls.clear();
  }

  GLRecorder recorder;
};

// Runs the initialisation against three drivers and checks both sides of it: the calls the driver
// receives and the values the cache holds afterwards.
TEST_F(RenderStatusTest, InitializeRenderStatusFollowsTheDriver) {
  // A call in present must be recorded exactly once and one in absent not at all; their order is
  // not checked.
  struct Case {
    const char* name;
    std::string extensions;
    u32 flags;
    Calls present;
    Calls absent;
  };
  // With both separate-blend extensions the EXT separate calls replace glBlendFunc; with
  // GL_EXT_blend_minmax alone the equation goes through glBlendEquationEXT and the factors through
  // glBlendFunc. The program is reset to 0 only where GL_ARB_shader_objects is advertised.
  // FLAG_NO_STENCIL_CLEAR leaves out the stencil function and mask, while the stencil test is
  // still switched off.
  const Case cases[] = {
      {"separate blending",
       "GL_EXT_blend_equation_separate GL_EXT_blend_func_separate GL_ARB_shader_objects",
       0,
       {call("glBlendEquationSeparateEXT", GL_FUNC_ADD, GL_FUNC_ADD),
        call("glBlendFuncSeparateEXT", GL_ONE, GL_ZERO, GL_ONE, GL_ZERO),
        call("glUseProgramObjectARB", 0u)},
       {call("glBlendFunc", GL_ONE, GL_ZERO)}},
      {"plain blending", "GL_EXT_blend_minmax", 0,
       {call("glBlendEquationEXT", GL_FUNC_ADD), call("glBlendFunc", GL_ONE, GL_ZERO),
        call("glStencilFunc", GL_ALWAYS, 0, ~0u), call("glStencilOp", GL_KEEP, GL_KEEP, GL_KEEP),
        call("glStencilMask", ~0u)},
       {call("glUseProgramObjectARB", 0u)}},
      {"no stencil clear", "", _sSystem::FLAG_NO_STENCIL_CLEAR,
       {call("glDisable", GL_STENCIL_TEST)},
       {call("glStencilFunc", GL_ALWAYS, 0, ~0u), call("glStencilMask", ~0u)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.extensions);
    _sSystem::ulFlags = c.flags;
    // These three start away from the values checked below, so the checks pass only if the
    // initialisation really overwrites the cache: CULL_NONE has to become CULL_BACK, false true,
    // and 5 ~0u.
    _sRender::bk_CullMode = _sScene::CULL_NONE;
    _sRender::bk_isWriteDepth = false;
    _sRender::bk_viewportX = 5;
    _sRender::initializeRenderStatus();
    for (const std::string& expected : c.present) {
      EXPECT_EQ(recorder.count(expected), 1u) << expected;
    }
    for (const std::string& unexpected : c.absent) {
      EXPECT_EQ(recorder.count(unexpected), 0u) << unexpected;
    }
    // The part every driver gets, in its order.
    const Calls common = {call("glPolygonMode", GL_FRONT, GL_FILL), call("glClearDepth", 1.0),
                          call("glClearStencil", 0), call("glDisable", GL_DITHER),
                          call("glDisable", GL_BLEND)};
    EXPECT_EQ(Calls(recorder.calls.begin(), recorder.calls.begin() + 5), common);
    EXPECT_EQ(recorder.count(call("glAlphaFunc", GL_GREATER, 0.5f)), 1u);
    EXPECT_EQ(recorder.count(call("glFrontFace", GL_CW)), 1u);
    EXPECT_EQ(recorder.count(call("glCullFace", GL_BACK)), 1u);
    EXPECT_EQ(recorder.count(call("glDepthFunc", GL_LEQUAL)), 1u);
    EXPECT_EQ(recorder.count(call("glEnable", GL_MULTISAMPLE)), 1u);
    EXPECT_EQ(_sRender::bk_CullMode, _sScene::CULL_BACK);
    EXPECT_TRUE(_sRender::bk_isWriteDepth);
    EXPECT_EQ(_sRender::bk_viewportX, ~0u);
    EXPECT_EQ(_sRender::bk_ulThresholdNumber, 128u);
    EXPECT_EQ(_sRender::bk_DepthCompareKind, static_cast<u32>(_sScene::CMP_LEQUAL));
    recorder.calls.clear();
  }
}

// The calls are compared after getViewport has run, so the single glViewport also shows that the
// getter answers from the cache without asking the driver.
TEST_F(RenderStatusTest, ViewportIsRecordedAndSet) {
  load("");
  _sRender::setViewport(1, 2, 30, 40);
  u32 v[4];
  _sRender::getViewport(&v[0], &v[1], &v[2], &v[3]);
  EXPECT_EQ(std::vector<u32>(v, v + 4), (std::vector<u32>{1, 2, 30, 40}));
  EXPECT_EQ(recorder.calls, Calls{call("glViewport", 1, 2, 30, 40)});
}

// A window that exists only for the recording driver: nothing but recorded
// GLX calls may see the display.
struct FakeWindow {
  // The address of storage serves as a non-null display and 42 as the window id, which is the 42ul
  // in the expected calls. There is no X connection behind them, so a real Xlib call on this
  // display would read a stray byte.
  FakeWindow() {
    ov::g_pDisplay = reinterpret_cast<Display*>(&storage);
    ov::g_hWin = 42;
  }
  // The tests declare the window before their frame buffers, so it is destroyed after them and the
  // display is still set while they go. The context is cleared too, for tests that end without
  // terminating their primary.
  ~FakeWindow() {
    ov::g_pDisplay = nullptr;
    ov::g_hWin = 0;
    ov::g_hGLContext = nullptr;
  }
  char storage = 0;
};

// What glXChooseVisual answers: the caller frees it with XFree.
u64 newVisual() { return reinterpret_cast<uintptr_t>(calloc(1, sizeof(XVisualInfo))); }

// Only the address matters: it is the non-null context handle the recorder hands out.
char g_context;
const u64 kContext = reinterpret_cast<uintptr_t>(&g_context);

// A 640 x 480 primary frame buffer on the fake window, made current.
bool makePrimary(GLRecorder& recorder, ov::_sSceneFrameBuffer& primary) {
  // The result of glXIsDirect is left at the recorder's default, which has to count as direct,
  // since an indirect context makes initialize fail.
  recorder.setResult(ov::GLEntry::glXChooseVisual, newVisual());
  recorder.setResult(ov::GLEntry::glXCreateContext, kContext);
  ov::_sSceneFrameBuffer::Param param;
  param.width = 640;
  param.height = 480;
  if (!primary.initialize(&param)) {
    return false;
  }
  // This is a plain pointer to the caller's local object, so a test that gets true here must set
  // it back to null before that object goes out of scope.
  _sScene::_pPrimaryFrameBuffer = &primary;
  _sRender::bk_pFrameBuffer = nullptr;
  return true;
}

// Walks through the ways the making of the context can end. The call lists are compared whole, so
// a failing step must also be the last one, apart from destroying an indirect context that was
// already created.
TEST_F(RenderStatusTest, PrimaryFrameBufferMakesADirectContext) {
  load("");
  FakeWindow window;
  struct Case {
    const char* name;
    bool visual;
    u64 context;
    u64 direct;
    bool made;
    Calls expected;
    const char* error;
  };
  // In the expected calls &window stands for any non-null pointer: it fills the places of the
  // visual, the attribute list and the context as well as the display. The comparison therefore
  // relies on the recorder's text telling null from non-null, not one address from another.
  const Case cases[] = {
      {"direct context", true, kContext, 1, true,
       {call("glXChooseVisual", &window, 0, &window), call("glXCreateContext", &window, &window, nullptr, 1),
        call("glXIsDirect", &window, &window), call("glXMakeCurrent", &window, 42ul, &window)},
       ""},
      {"indirect context is refused", true, kContext, 0, false,
       {call("glXChooseVisual", &window, 0, &window), call("glXCreateContext", &window, &window, nullptr, 1),
        call("glXIsDirect", &window, &window), call("glXDestroyContext", &window, &window)},
       "a direct rendering context is required"},
      {"no visual", false, kContext, 1, false, {call("glXChooseVisual", &window, 0, &window)},
       "no GLX visual"},
      {"no context", true, 0, 1, false,
       {call("glXChooseVisual", &window, 0, &window), call("glXCreateContext", &window, &window, nullptr, 1)},
       "glXCreateContext failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.calls.clear();
    // Every case with a visual needs a block of its own, because the receiver frees it; reusing
    // one would free it twice.
    recorder.setResult(ov::GLEntry::glXChooseVisual, c.visual ? newVisual() : 0);
    recorder.setResult(ov::GLEntry::glXCreateContext, c.context);
    recorder.setResult(ov::GLEntry::glXIsDirect, c.direct);
    ov::_sSceneFrameBuffer primary;
    ov::_sSceneFrameBuffer::Param param;
    param.width = 640;
    param.height = 480;
    testing::internal::CaptureStderr();
    EXPECT_EQ(primary.initialize(&param), c.made);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(recorder.calls, c.expected);
    // For the successful case the error is empty, and find of an empty string gives 0, so this
    // check accepts whatever was printed there.
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    EXPECT_EQ(ov::g_hGLContext != nullptr, c.made);
    if (c.made) {
      EXPECT_EQ(primary.getWidth(), 640u);
      EXPECT_FALSE(primary.getParam().useFBO);

      // With the main context made, further targets are refused.
      ov::_sSceneFrameBuffer second;
      testing::internal::CaptureStderr();
      EXPECT_FALSE(second.initialize(&param));
      EXPECT_NE(testing::internal::GetCapturedStderr().find("off-screen"), std::string::npos);

      // The context is released with a null glXMakeCurrent before it is destroyed. Clearing the
      // global context as well lets the next case start as a first target again instead of being
      // refused as a further one.
      recorder.calls.clear();
      primary.terminate();
      EXPECT_EQ(recorder.calls, (Calls{call("glXMakeCurrent", &window, 0ul, nullptr),
                                       call("glXDestroyContext", &window, &window)}));
      EXPECT_EQ(ov::g_hGLContext, nullptr);
    }
  }
}

// The steps build on each other: each starts with the target and the driver's answers the one
// before left behind.
TEST_F(RenderStatusTest, RenderTargetSwitch) {
  FakeWindow window;
  ov::_sSceneFrameBuffer primary;
  load("");
  ASSERT_TRUE(makePrimary(recorder, primary));

  // The primary is current (null target): nothing to do.
  recorder.calls.clear();
  _sRender::setRenderTarget(nullptr, false, true);
  EXPECT_TRUE(recorder.calls.empty());

  // Naming it explicitly while another context is current switches back and,
  // when asked, re-initialises the cache, which stays on the target.
  recorder.setResult(ov::GLEntry::glXGetCurrentContext, 0);
  _sRender::setRenderTarget(&primary, false, true);
  // Stops the test here if the list is too short, since the next lines index into it.
  ASSERT_GE(recorder.calls.size(), 3u);
  EXPECT_EQ(recorder.calls[0], call("glXGetCurrentContext"));
  EXPECT_EQ(recorder.calls[1], call("glXMakeCurrent", &window, 42ul, &window));
  // glPolygonMode is the first call of initializeRenderStatus, so finding it right after the
  // switch shows that the re-initialisation has begun.
  EXPECT_EQ(recorder.calls[2], call("glPolygonMode", GL_FRONT, GL_FILL));
  EXPECT_EQ(_sRender::bk_pFrameBuffer, &primary);
  EXPECT_EQ(_sRender::getCurrentFrameBuffer(), &primary);

  // The same target again: no GL call.
  recorder.calls.clear();
  _sRender::setRenderTarget(&primary, false, true);
  EXPECT_TRUE(recorder.calls.empty());

  // Already current: no switch, no re-initialisation without the request.
  recorder.setResult(ov::GLEntry::glXGetCurrentContext, kContext);
  // Both answers now match the primary, kContext and window 42. The drawable is asked for only
  // because the context matched; in the step above the wrong context alone was enough to switch.
  recorder.setResult(ov::GLEntry::glXGetCurrentDrawable, 42);
  // Null and &primary mean the same target, but the cache holds &primary here, so the change to
  // null is not skipped early and the driver is asked.
  _sRender::setRenderTarget(nullptr, false, false);
  EXPECT_EQ(recorder.calls, (Calls{call("glXGetCurrentContext"), call("glXGetCurrentDrawable")}));
  _sScene::_pPrimaryFrameBuffer = nullptr;
}

// clear() on a 640 x 480 primary target.
TEST_F(RenderStatusTest, ClearLimitsItselfToTheViewport) {
  FakeWindow window;
  ov::_sSceneFrameBuffer primary;
  load("");
  ASSERT_TRUE(makePrimary(recorder, primary));

  struct Case {
    const char* name;
    u32 viewport[4];
    bool scissorOn;
    bool depthWrite;
    bool color, depth, stencil;
    Calls expected;
  };
  // The components are divided by 255 on the way to glClearColor: 51 / 255 = 0.2, and 255 gives 1.
  const ov::_sSerial::_sColor8 colour{255, 0, 51, 255};
  // A scissor test that is already on keeps its own box, so no glScissor is expected there.
  // glClear obeys the depth mask, so with depth writes off the mask is opened for the clear and
  // closed again. With no buffer asked for, not even the scissor box is set.
  const Case cases[] = {
      {"whole target", {0, 0, 640, 480}, false, true, true, true, true,
       {call("glClearColor", 1.0f, 0.0f, 0.2f, 1.0f), call("glClearDepth", 0.5),
        call("glClearStencil", 7),
        call("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}},
      {"smaller viewport", {10, 20, 100, 50}, false, true, true, false, false,
       {call("glScissor", 10, 20, 100, 50), call("glEnable", GL_SCISSOR_TEST),
        call("glClearColor", 1.0f, 0.0f, 0.2f, 1.0f), call("glClear", GL_COLOR_BUFFER_BIT),
        call("glDisable", GL_SCISSOR_TEST)}},
      {"offset but full size", {0, 1, 640, 480}, false, true, false, false, true,
       {call("glScissor", 0, 1, 640, 480), call("glEnable", GL_SCISSOR_TEST),
        call("glClearStencil", 7), call("glClear", GL_STENCIL_BUFFER_BIT),
        call("glDisable", GL_SCISSOR_TEST)}},
      {"scissor test already on", {10, 20, 100, 50}, true, true, false, false, true,
       {call("glClearStencil", 7), call("glClear", GL_STENCIL_BUFFER_BIT)}},
      {"depth writes off", {0, 0, 640, 480}, false, false, false, true, false,
       {call("glDepthMask", GL_TRUE), call("glClearDepth", 0.5),
        call("glClear", GL_DEPTH_BUFFER_BIT), call("glDepthMask", GL_FALSE)}},
      {"nothing asked", {10, 20, 100, 50}, false, true, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder.calls.clear();
    // Several cases clear the stencil to 7; without this the later ones would be left out as
    // already in place.
    _sRender::forgetStencilContents();
    // The cache is written directly, so no glViewport or glDepthMask call gets into the list, and
    // clear() has to work from the cached values.
    _sRender::bk_viewportX = c.viewport[0];
    _sRender::bk_viewportY = c.viewport[1];
    _sRender::bk_viewportWidth = c.viewport[2];
    _sRender::bk_viewportHeight = c.viewport[3];
    _sRender::bk_isEnableScissorTest = c.scissorOn;
    _sRender::bk_isWriteDepth = c.depthWrite;
    _sRender::clear(c.color, c.depth, c.stencil, colour, 0.5f, 7);
    EXPECT_EQ(recorder.calls, c.expected);
    // The mask and the scissor test are changed only for the duration of the clear; the cache must
    // agree with the driver afterwards.
    EXPECT_EQ(_sRender::bk_isWriteDepth, c.depthWrite);
    EXPECT_EQ(_sRender::bk_isEnableScissorTest, c.scissorOn);
  }
  _sScene::_pPrimaryFrameBuffer = nullptr;
}

// A stencil clear to the value the whole buffer already holds is left out,
// until something could have written the buffer; the steps run in order on
// a 640 x 480 primary target with a whole viewport.
TEST_F(RenderStatusTest, AStencilClearToTheValueInPlaceIsLeftOut) {
  FakeWindow window;
  ov::_sSceneFrameBuffer primary;
  ov::_sSceneFrameBuffer other;
  load("");
  ASSERT_TRUE(makePrimary(recorder, primary));
  // A whole viewport keeps the scissor calls out of the expected lists.
  _sRender::bk_viewportX = _sRender::bk_viewportY = 0;
  _sRender::bk_viewportWidth = 640;
  _sRender::bk_viewportHeight = 480;
  _sRender::forgetStencilContents();

  const Calls stencil7 = {call("glClearStencil", 7), call("glClear", GL_STENCIL_BUFFER_BIT)};
  // State carries over from step to step, so a step cannot be moved or removed without checking
  // those after it. The stencil is asked for in each one; color and depth say what is cleared
  // along with it.
  struct Step {
    const char* name;
    void (*before)();
    bool color, depth;
    u32 value;
    Calls expected;
  };
  // The value counts as in place only after a clear of the whole buffer with all bits writable.
  // Under mask 0x0F the clear to 7 is made both times, as the upper bits may hold something else.
  // Clearing a part to 3 leaves a mixture, so the next whole clear to 7 is made; clearing a part
  // to 7 when the whole holds 7 changes nothing and is left out. Together with the depth the
  // stencil is cleared even though 7 is in place.
  const Step steps[] = {
      {"first clear", nullptr, false, false, 7, stencil7},
      {"again", nullptr, false, false, 7, {}},
      {"with the colour", nullptr, true, false, 7,
       {call("glClearColor", 0.0f, 0.0f, 0.0f, 0.0f), call("glClear", GL_COLOR_BUFFER_BIT)}},
      {"with the depth, kept whole", nullptr, false, true, 7,
       {call("glClearDepth", 1.0), call("glClearStencil", 7),
        call("glClear", GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT)}},
      {"another value", nullptr, false, false, 3, {call("glClearStencil", 3), call("glClear", GL_STENCIL_BUFFER_BIT)}},
      {"back to the first", nullptr, false, false, 7, stencil7},
      {"after the stencil test was on", [] { _sRender::setEnableStencil(true); _sRender::setEnableStencil(false); },
       false, false, 7, stencil7},
      {"with part of the bits writable",
       [] { _sRender::setStencilWriteMask(0x0F); },
       false, false, 7, stencil7},
      {"twice with part of the bits writable", nullptr, false, false, 7, stencil7},
      {"whole bits again", [] { _sRender::setStencilWriteMask(~0u); }, false, false, 7, stencil7},
      {"a part to another value", [] { _sRender::bk_isEnableScissorTest = true; }, false, false, 3,
       {call("glClearStencil", 3), call("glClear", GL_STENCIL_BUFFER_BIT)}},
      {"the whole after a part", [] { _sRender::bk_isEnableScissorTest = false; }, false, false, 7, stencil7},
      {"a part to the value in place", [] { _sRender::bk_isEnableScissorTest = true; }, false, false, 7, {}},
      {"once forgotten", [] { _sRender::bk_isEnableScissorTest = false; _sRender::forgetStencilContents(); },
       false, false, 7, stencil7},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.before != nullptr) s.before();
    // Drops the calls made by before, so that only those of clear() are compared.
    recorder.calls.clear();
    _sRender::clear(s.color, s.depth, true, ov::_sSerial::_sColor8::zero, 1.0f, s.value);
    EXPECT_EQ(recorder.calls, s.expected);
  }

  // Another target's stencil is its own: a clear there is made (within a
  // scissor box, as that target was never made), and the primary's next
  // clear too.
  _sRender::bk_pFrameBuffer = &other;
  recorder.calls.clear();
  _sRender::clear(false, false, true, ov::_sSerial::_sColor8::zero, 1.0f, 7);
  // Counts the clear alone, because the scissor calls around it are recorded too.
  EXPECT_EQ(std::count(recorder.calls.begin(), recorder.calls.end(), call("glClear", GL_STENCIL_BUFFER_BIT)), 1);
  _sRender::bk_pFrameBuffer = nullptr;
  recorder.calls.clear();
  _sRender::clear(false, false, true, ov::_sSerial::_sColor8::zero, 1.0f, 7);
  // The primary still holds 7 from the last step, yet the clear is made: what was known of its
  // stencil does not survive a clear on another target.
  EXPECT_EQ(recorder.calls, stencil7);
  _sScene::_pPrimaryFrameBuffer = nullptr;
}

// Each case runs one frame per entry of intervals and compares the calls of all its frames as one
// list.
TEST_F(RenderStatusTest, WaitFrameCountsAndPaces) {
  struct Case {
    const char* name;
    std::string glx;
    bool userSync;
    u32 flags;
    std::vector<u32> intervals;  // one frame each
    Calls expected;
  };
  // No FakeWindow exists in this test, so the swap goes out with a null display and window 0.
  const std::string swap = call("glXSwapBuffers", nullptr, 0ul);
  // With user sync on, the wait for the video sync comes before each swap, and the swap interval
  // is left alone although the driver offers it. Otherwise the interval is sent only when it
  // differs from the last one sent: 1, 1, 2, 2 gives two calls, before the first and the third
  // swap. Without either extension only the swaps are recorded.
  const Case cases[] = {
      {"video sync", "GLX_SGI_video_sync GLX_SGI_swap_control", true, 0, {1, 2},
       {call("glXWaitVideoSyncSGI", 1, 0, &swap), swap,
        call("glXWaitVideoSyncSGI", 2, 0, &swap), swap}},
      {"swap interval only when it changes", "GLX_SGI_swap_control", false, 0, {1, 1, 2, 2},
       {call("glXSwapIntervalSGI", 1), swap, swap, call("glXSwapIntervalSGI", 2), swap, swap}},
      {"interval 0 becomes 1", "GLX_SGI_swap_control", false, 0, {0},
       {call("glXSwapIntervalSGI", 1), swap}},
      {"fallback", "", true, 0, {1, 0}, {swap, swap}},
      {"fallback in full screen", "", true, _sSystem::FLAG_FULL_SCREEN, {1}, {swap}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the settings below, which it would undo. It also returns the frame count to
    // 0, so that the count can be compared with the number of intervals.
    vrtest::resetEngine();
    load("", c.glx);
    ov::g_bUseUserVideoSyncControl = c.userSync;
    _sSystem::ulFlags = c.flags | _sSystem::FLAG_GRAPHICS_READY;
    for (u32 interval : c.intervals) {
      _sSystem::ulIntervalCount = interval;
      _sScene::waitFrame();
    }
    EXPECT_EQ(recorder.calls, c.expected);
    EXPECT_EQ(_sSystem::ulCount, c.intervals.size());
  }

  // Without the graphics: no count, no swap.
  recorder.calls.clear();
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_GRAPHICS_READY);
  u32 count = _sSystem::ulCount;
  _sScene::waitFrame();
  EXPECT_EQ(_sSystem::ulCount, count);
  EXPECT_TRUE(recorder.calls.empty());
}

}  // namespace

}  // namespace render_status_test
