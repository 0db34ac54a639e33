// The X11 layer and the graphics start on a private Xvfb with Mesa's
// software renderer: event tables, capability flags against the driver's own
// strings, the frame loop's clear read back, and the end of the graphics.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <X11/keysym.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/X11Window.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/system/tests/TestHooks.h"
#include "testkit/XvfbSuite.h"

namespace x11_test {

namespace {

using ov::_sRender;
using ov::_sScene;
using ov::_sSystem;
using ov::GLCap;

class X11Test : public vrtest::XvfbSuite {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    // A skip inside the base SetUp only returns from that function, so it has to be checked here
    // before the engine is touched. TearDown runs for a skipped test as well.
    if (IsSkipped()) return;
    vrtest::resetEngine();
  }
  void TearDown() override {
    ov::sWinProc_CloseWindow();
    vrtest::resetEngine();
  }
};

// Needs an open g_pDisplay, as the key code is looked up there. Upper and lower case of a letter
// share one key code, so the state decides which is meant. X reports the modifiers as they were
// just before the event: pressing Shift has state 0, releasing it has ShiftMask.
XEvent keyEvent(int type, KeySym key, unsigned int state) {
  XEvent event{};
  event.xkey.type = type;
  event.xkey.display = ov::g_pDisplay;
  event.xkey.keycode = XKeysymToKeycode(ov::g_pDisplay, key);
  event.xkey.state = state;
  return event;
}

XEvent buttonEvent(int type, unsigned int button) {
  XEvent event{};
  event.xbutton.type = type;
  event.xbutton.display = ov::g_pDisplay;
  event.xbutton.button = button;
  return event;
}

TEST_F(X11Test, KeyAndButtonTables) {
  // The events are handed straight to the handler, so a connection is enough and no window is
  // created.
  ov::g_pDisplay = XOpenDisplay(nullptr);
  ASSERT_NE(ov::g_pDisplay, nullptr);
  // Several steps expect a 0, which only means something if the tables start out empty.
  std::fill(std::begin(ov::g_ucX11KeyTrgList), std::end(ov::g_ucX11KeyTrgList), 0);
  std::fill(std::begin(ov::g_ucX11ButtonTrgList), std::end(ov::g_ucX11ButtonTrgList), 0);

  struct Step {
    const char* what;
    bool keyboard;
    int type;
    KeySym key;
    unsigned int state;
    std::vector<std::pair<unsigned, int>> expected;  // keysym, table value
  };
  // The order matters, since each step works on the table the earlier ones left. A goes down with
  // Shift and sets 'A'; Shift is let go first, so the release arrives as 'a'. If it cleared only
  // 'a', the entry for 'A' would stay at 1 as a stuck key. Steps 5 and 6 check the same in the
  // other direction.
  const Step steps[] = {
      {"shift down", true, KeyPress, XK_Shift_L, 0, {{XK_Shift_L, 1}}},
      {"A down", true, KeyPress, XK_a, ShiftMask, {{'A', 1}, {'a', 0}}},
      {"shift up first", true, KeyRelease, XK_Shift_L, ShiftMask, {{XK_Shift_L, 0}, {'A', 1}}},
      {"letter up reads as a, clears A too", true, KeyRelease, XK_a, 0, {{'a', 0}, {'A', 0}}},
      {"b down", true, KeyPress, XK_b, 0, {{'b', 1}}},
      {"B up with shift clears b", true, KeyRelease, XK_b, ShiftMask, {{'b', 0}, {'B', 0}}},
      {"keyboard off", false, KeyPress, XK_c, 0, {{'c', 0}}},
      {"digit", true, KeyPress, XK_1, 0, {{'1', 1}}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    ov::g_isUse_Keyboard = s.keyboard;
    XEvent event = keyEvent(s.type, s.key, s.state);
    ov::sWinProc_HandleEvent(&event);
    // The table is indexed by the keysym itself, not by key code. XK_Shift_L is 0xFFE1, so the
    // table has to reach at least index 65505.
    for (auto [key, value] : s.expected) {
      EXPECT_EQ(ov::g_ucX11KeyTrgList[key], value) << key;
    }
  }

  ov::g_isUse_Mouse = true;
  // X numbers buttons from 1 and the table starts at 0, so button 3 is entry 2.
  for (unsigned button = 1; button <= 5; ++button) {
    XEvent press = buttonEvent(ButtonPress, button);
    ov::sWinProc_HandleEvent(&press);
    EXPECT_EQ(ov::g_ucX11ButtonTrgList[button - 1], 1) << button;
  }
  XEvent release = buttonEvent(ButtonRelease, 3);
  ov::sWinProc_HandleEvent(&release);
  std::vector<u8> before(std::begin(ov::g_ucX11ButtonTrgList), std::end(ov::g_ucX11ButtonTrgList));
  // Comparing whole vectors also fixes the table's length at five entries.
  EXPECT_EQ(before, (std::vector<u8>{1, 1, 0, 1, 1}));
  // Button 6 would fall on entry 5, one past the end, so neither its press nor its release may
  // change the table.
  for (int type : {ButtonPress, ButtonRelease}) {
    XEvent sixth = buttonEvent(type, 6);
    ov::sWinProc_HandleEvent(&sixth);
  }
  // With the mouse switched off, even a release is ignored: entry 0 keeps its 1 from the press
  // above.
  ov::g_isUse_Mouse = false;
  XEvent ignored = buttonEvent(ButtonRelease, 1);
  ov::sWinProc_HandleEvent(&ignored);
  EXPECT_EQ(std::vector<u8>(std::begin(ov::g_ucX11ButtonTrgList),
                            std::end(ov::g_ucX11ButtonTrgList)),
            before);
}

TEST_F(X11Test, WindowManagerCloseRequest) {
  ov::g_pDisplay = XOpenDisplay(nullptr);
  ASSERT_NE(ov::g_pDisplay, nullptr);
  // No window is created here, so the test fills in the two atoms the handler compares with. False
  // makes the server create a name it does not know yet, so the atoms are valid without a window
  // manager.
  ov::g_atomWMProtocols = XInternAtom(ov::g_pDisplay, "WM_PROTOCOLS", False);
  ov::g_atomWMDeleteWindow = XInternAtom(ov::g_pDisplay, "WM_DELETE_WINDOW", False);
  Atom other = XInternAtom(ov::g_pDisplay, "WM_TAKE_FOCUS", False);

  struct Case {
    Atom type;
    Atom data;
    bool closes;
  };
  // The first two cases match in one field only, so a handler that checked just the type or just
  // the data would fail one of them.
  for (const Case& c : {Case{ov::g_atomWMProtocols, other, false},
                        Case{other, ov::g_atomWMDeleteWindow, false},
                        Case{ov::g_atomWMProtocols, ov::g_atomWMDeleteWindow, true}}) {
    // The flags are assigned as a whole, so the comparison below sees every bit: a close request
    // must set the quit flag and also clear the active flag, and any other message must leave them
    // as they were.
    _sSystem::ulFlags = _sSystem::FLAG_WINDOW_ACTIVE;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.message_type = c.type;
    // Format 32 means the data is read as longs, which is why the atom goes into data.l.
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(c.data);
    testing::internal::CaptureStderr();
    ov::sWinProc_HandleEvent(&event);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, c.closes ? "get ClientMessage\n" : "");
    EXPECT_EQ(_sSystem::ulFlags, c.closes ? u32{_sSystem::FLAG_QUIT_REQUESTED}
                                          : u32{_sSystem::FLAG_WINDOW_ACTIVE});
  }
}

// Splits a space-separated extension list into whole names. A plain substring search would find
// GL_EXT_shadow inside GL_EXT_shadow_funcs; the set does not. A null list gives an empty set.
std::set<std::string> words(const char* list) {
  std::set<std::string> names;
  std::istringstream in(list != nullptr ? list : "");
  for (std::string w; in >> w;) names.insert(w);
  return names;
}

// What the frame's callbacks saw.
struct Probe {
  // Four different channel values, so that swapped channels show up in the pixels read back.
  ov::_sSerial::_sColor8 background{0x20, 0x80, 0xC0, 0xFF};
  // Both corners start as zeros, which differ from the background, so a callback that never ran
  // cannot pass.
  u8 bottomLeft[4] = {};
  u8 topRight[4] = {};
  int posts = 0;
};

TEST_F(X11Test, GraphicsStartFrameLoopAndEnd) {
  // As the game starts it: 2048 x 768, full screen on a screen without
  // display-mode switching.
  _sSystem::ulWindowSizeX = 2048;
  _sSystem::ulWindowSizeY = 768;
  _sSystem::ulFlags |= _sSystem::FLAG_FULL_SCREEN;
  _sScene::initializeGraph(nullptr);
  // The rest calls through the loaded GL entry points, so a failed start has to stop the test
  // here.
  ASSERT_NE(_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY, 0u);
  ASSERT_NE(ov::g_hGLContext, nullptr);
  EXPECT_TRUE(ov::g_gl.glXIsDirect(ov::g_pDisplay, ov::g_hGLContext));

  // Flags against the driver's own strings.
  const std::set<std::string> gl = words(ov::g_glh_helper.getExtensionString());
  const std::set<std::string> glx = words(ov::g_glh_helper_glx.getExtensionString());
  // With an empty list every extension below would count as missing, and a helper that reports
  // nothing would pass.
  ASSERT_FALSE(gl.empty());
  struct Expect {
    GLCap cap;
    std::vector<const char*> names;
  };
  // Each flag has to agree with the list in both directions: set if the driver names the
  // extension, clear if it does not. Where two names are given, either one is enough.
  const Expect byName[] = {
      {GLCap::shader_objects, {"GL_ARB_shader_objects"}},
      {GLCap::fragment_shader, {"GL_ARB_fragment_shader"}},
      {GLCap::depth_texture, {"GL_ARB_depth_texture"}},
      {GLCap::packed_depth_stencil, {"GL_EXT_packed_depth_stencil"}},
      {GLCap::texture_lod, {"GL_SGIS_texture_lod"}},
      {GLCap::shadow, {"GL_ARB_shadow", "GL_EXT_shadow"}},
      {GLCap::NV_fence, {"GL_NV_fence"}},
      {GLCap::NV_vertex_program, {"GL_NV_vertex_program"}},
      {GLCap::NV_half_float, {"GL_NV_half_float"}},
      {GLCap::NVX_instanced_arrays, {"GL_NVX_instanced_arrays"}},
      {GLCap::NV_multisample_filter_hint, {"GL_NV_multisample_filter_hint"}},
      {GLCap::NV_primitive_restart, {"GL_NV_primitive_restart"}},
      {GLCap::ATI_texture_env_combine3, {"GL_ATI_texture_env_combine3"}},
  };
  for (const Expect& e : byName) {
    bool advertised = false;
    for (const char* n : e.names) advertised = advertised || gl.count(n) != 0;
    EXPECT_EQ(ov::g_glh_helper.has(e.cap), advertised) << e.names[0];
  }
  // The context's version includes the core groups.
  ASSERT_GE(ov::g_glh_helper.getGLVersion(), 0x0300);
  // These are asked for without looking at the list, because a driver need not advertise as an
  // extension what its core version already contains.
  for (GLCap cap : {GLCap::texture_object, GLCap::multi_texture, GLCap::vertex_buffer_object,
                    GLCap::framebuffer_object, GLCap::blend_equation_separate}) {
    EXPECT_TRUE(ov::g_glh_helper.has(cap)) << static_cast<int>(cap);
  }
  EXPECT_EQ(ov::g_glh_helper_glx.has(ov::GLXCap::video_sync), glx.count("GLX_SGI_video_sync") != 0);
  EXPECT_EQ(ov::g_glh_helper_glx.has(ov::GLXCap::swap_control),
            glx.count("GLX_SGI_swap_control") != 0);
  bool border = gl.count("GL_ARB_texture_border_clamp") != 0;
  bool mirror = gl.count("GL_ARB_texture_mirrored_repeat") != 0;
  // The wrap table depends on two independent extensions, which makes four outcomes. With border
  // clamp but no mirrored repeat, for example, wrap_tableWithBorder is expected.
  EXPECT_EQ(_sRender::wrap_table, border && mirror ? _sRender::wrap_tableWithMirrorAndBorder
                                  : border         ? _sRender::wrap_tableWithBorder
                                  : mirror         ? _sRender::wrap_tableWithMirror
                                                   : _sRender::wrap_tableNormal);

  // Ten frames: clear before the scene, read the corners back after it.
  Probe probe;
  // The callbacks capture nothing and get the probe through the data pointer, so the probe has to
  // outlive the frames that use it.
  _sScene::setPreSceneCallBack(
      [](void* data) {
        auto* p = static_cast<Probe*>(data);
        _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
        _sRender::clear(true, true, true, p->background, 1.0f, 0);
      },
      &probe);
  _sScene::setPostSceneCallBack(
      [](void* data) {
        auto* p = static_cast<Probe*>(data);
        ov::g_gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p->bottomLeft);
        // GL counts pixels from the bottom left, so (2047, 767) is the last pixel of the 2048 x
        // 768 area. Together with (0, 0) it shows that the clear reached opposite corners.
        ov::g_gl.glReadPixels(2047, 767, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p->topRight);
        ++p->posts;
      },
      &probe);
  for (int i = 0; i < 10; ++i) {
    _sSystem::execute();
  }
  // Each execute must count one frame and run the post-scene callback once, so both numbers equal
  // the ten passes.
  EXPECT_EQ(_sSystem::ulCount, 10u);
  EXPECT_EQ(probe.posts, 10);
  // GL keeps an error until it is read, so a single check here also covers calls made during the
  // frames.
  EXPECT_EQ(ov::g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const std::vector<u8> expected{0x20, 0x80, 0xC0, 0xFF};
  EXPECT_EQ(std::vector<u8>(probe.bottomLeft, probe.bottomLeft + 4), expected);
  EXPECT_EQ(std::vector<u8>(probe.topRight, probe.topRight + 4), expected);

  // After the graphics end, the frame wait neither counts nor swaps.
  static int swaps = 0;
  // Replaced only after the ten frames, so the counter sees just the swaps made during or after
  // the end of the graphics.
  ov::g_gl.glXSwapBuffers = [](Display*, GLXDrawable) { ++swaps; };
  _sScene::terminateGraph();
  EXPECT_EQ(_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY, 0u);
  EXPECT_EQ(ov::g_hGLContext, nullptr);
  EXPECT_EQ(_sScene::_pPrimaryFrameBuffer, nullptr);
  _sScene::waitFrame();
  EXPECT_EQ(_sSystem::ulCount, 10u);
  EXPECT_EQ(swaps, 0);
  ov::g_glh_helper_glx.create_glx();
}

TEST_F(X11Test, FullScreenWithoutModeSwitching) {
  struct Case {
    u32 width, height;
    bool starts;
  };
  // The failing sizes are each one pixel over in a single direction, so width and height are
  // checked separately. The previous test starts at exactly 2048 x 768, so the limit itself is
  // still allowed.
  for (const Case& c : {Case{1024, 768, true}, Case{2049, 768, false}, Case{2048, 769, false}}) {
    SCOPED_TRACE(c.width);
    // Each size starts from a reset engine, or the failure flags of one case could show up in the
    // next.
    vrtest::resetEngine();
    _sSystem::ulWindowSizeX = c.width;
    _sSystem::ulWindowSizeY = c.height;
    _sSystem::ulFlags |= _sSystem::FLAG_FULL_SCREEN;
    testing::internal::CaptureStderr();
    _sScene::initializeGraph(nullptr);
    std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ((_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY) != 0, c.starts) << errors;
    if (c.starts) {
      EXPECT_NE(ov::g_hWin, 0u);
      _sScene::terminateGraph();
    } else {
      // A refused size must leave nothing half open: all failure flags are set, and display and
      // window are back to null and 0.
      EXPECT_EQ(_sSystem::ulFlags & _sSystem::kStartFailedFlags, _sSystem::kStartFailedFlags);
      EXPECT_NE(errors.find("smaller than"), std::string::npos) << errors;
      EXPECT_EQ(ov::g_pDisplay, nullptr);
      EXPECT_EQ(ov::g_hWin, 0u);
    }
    // Called in both cases, so closing also has to work after a failed start, when there is no
    // display or window.
    ov::sWinProc_CloseWindow();
  }
}

}  // namespace

// A desktop window on a screen smaller than the game: the largest size of the
// game's aspect that fits, filling the side the screen limits more.
TEST(X11Fit, AWindowOfTheGamesAspectFitsTheScreen) {
  struct Case {
    int screenWidth, screenHeight, width, height;
  };
  // The width is tried first: 1920 * 768 / 2048 = 720, and 1366 gives 512.25, rounded down to 512.
  // For 2048 x 600 the full width would need 768 lines, so the height decides: 600 * 2048 / 768 =
  // 1600. On a 1 x 1 screen the height works out as 0.375 and is raised to 1.
  const Case cases[] = {
      {2560, 1440, 2048, 768},  // large enough: the game's size
      {2048, 768, 2048, 768},   {1920, 1080, 1920, 720}, {1366, 768, 1366, 512},
      {2048, 600, 1600, 600},   // the height limits
      {1, 1, 1, 1},             // never empty
  };
  for (const Case& c : cases) {
    // Zero is not an expected result in any case, so an output that was not written is noticed.
    s32 width = 0, height = 0;
    ov::sWinProc_FitToScreen(2048, 768, c.screenWidth, c.screenHeight, &width, &height);
    EXPECT_EQ(width, c.width) << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(height, c.height) << c.screenWidth << "x" << c.screenHeight;
  }
}

}  // namespace x11_test
