// Whole programs on a private Xvfb: the probe program (the engine's main with
// a reporting game) and the viewer program (the engine's picture check),
// closed the way a window manager closes them, from a second X connection.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "testkit/ChildProcess.h"
#include "testkit/PngWriter.h"
#include "testkit/TempDir.h"
#include "testkit/WindowManager.h"
#include "testkit/XvfbServer.h"

namespace program_test {

namespace {

class ProgramTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<vrtest::XvfbServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    if (!s_server->running()) GTEST_SKIP() << s_server->why();
  }

  static std::vector<std::string> displayEnv() {
    return {"DISPLAY=" + s_server->display(), "LIBGL_ALWAYS_SOFTWARE=1", "MESA_SHADER_CACHE_DISABLE=true"};
  }

  static std::unique_ptr<vrtest::XvfbServer> s_server;
};

std::unique_ptr<vrtest::XvfbServer> ProgramTest::s_server;

// Attempts are 100 ms apart; the programs linger 5 s after their shutdown.
constexpr int kStartAttempts = 600;
constexpr int kExitAttempts = 300;

TEST_F(ProgramTest, RunsUntilTheWindowManagerClosesIt) {
  vrtest::ChildProcess probe(ENGINE_SYSTEM_PROBE_PATH, {"a", "b", "c"}, displayEnv(), {});
  ASSERT_TRUE(probe.started());
  ASSERT_TRUE(probe.waitForOutput("frames 100", kStartAttempts)) << probe.output() << probe.errors();

  vrtest::WindowManager wm(s_server->display());
  ASSERT_NE(wm.display(), nullptr);
  Window window = wm.find("probe");
  ASSERT_NE(window, 0u);
  wm.requestClose(window);

  EXPECT_EQ(probe.waitExit(kExitAttempts), 0) << probe.errors();
  const std::string out = probe.output();
  char self[PATH_MAX];
  ASSERT_NE(realpath(ENGINE_SYSTEM_PROBE_PATH, self), nullptr);
  EXPECT_NE(out.find("cmdline=[a b c]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("record library=yes\n"), std::string::npos) << out;
  EXPECT_NE(out.find("exec=[" + std::string(self) + "]\n"), std::string::npos) << out;
  EXPECT_EQ(vrtest::occurrences(out, "user terminate\n"), 1u) << out;
  EXPECT_EQ(vrtest::occurrences(probe.errors(), "get ClientMessage\n"), 1u) << probe.errors();
  EXPECT_EQ(wm.find("probe"), 0u);
}

// A start that fails ends at once with a failure and one line saying why and
// what to do.
TEST_F(ProgramTest, WithoutADisplayTheStartFailsWithItsReason) {
  vrtest::ChildProcess probe(ENGINE_SYSTEM_PROBE_PATH, {}, {}, {"DISPLAY"});
  ASSERT_TRUE(probe.started());
  EXPECT_EQ(probe.waitExit(kExitAttempts), 1) << probe.errors();
  EXPECT_EQ(vrtest::occurrences(probe.errors(), "engine_system_probe: cannot start: no window: check DISPLAY"), 1u)
      << probe.errors();
  const std::string out = probe.output();
  unsigned flags = 0;
  size_t at = out.find("flags=");
  ASSERT_NE(at, std::string::npos) << out;
  flags = static_cast<unsigned>(std::strtoul(out.c_str() + at + 6, nullptr, 16));
  EXPECT_EQ(flags & 0xEu, 0xEu);  // quit requested, terminated, terminate now
  EXPECT_EQ(flags & 0x101u, 0u);  // neither graphics nor engine up
  EXPECT_NE(probe.errors().find("graphics start failed"), std::string::npos) << probe.errors();
  EXPECT_EQ(out.find("frames 100"), std::string::npos);
}

// A driver without the shaders the engine needs: the same honest end.
TEST_F(ProgramTest, WithoutUsableGlTheStartFailsWithItsReason) {
  std::vector<std::string> env = displayEnv();
  env.insert(env.end(), {"MESA_GL_VERSION_OVERRIDE=1.4",
                         "MESA_EXTENSION_OVERRIDE=-GL_ARB_shader_objects -GL_ARB_vertex_shader "
                         "-GL_ARB_fragment_shader"});
  vrtest::ChildProcess probe(ENGINE_SYSTEM_PROBE_PATH, {}, env, {});
  ASSERT_TRUE(probe.started());
  EXPECT_EQ(probe.waitExit(kExitAttempts), 1) << probe.errors();
  EXPECT_EQ(vrtest::occurrences(probe.errors(), "engine_system_probe: cannot start: the driver offers no GLSL"), 1u)
      << probe.errors();
  EXPECT_EQ(probe.output().find("frames 100"), std::string::npos);
}

// Channels within this of rgb.
bool near(const uint8_t* pixel, const int rgb[3], int tolerance) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(pixel[c] - rgb[c]) > tolerance) return false;
  }
  return true;
}

TEST_F(ProgramTest, TheViewerShowsItsSceneUnderTheOverlay) {
  vrtest::ChildProcess game(ENGINE_SYSTEM_VIEWER_PATH, {}, displayEnv(), {});
  ASSERT_TRUE(game.started());
  vrtest::WindowManager wm(s_server->display());
  ASSERT_NE(wm.display(), nullptr);
  Window window = wm.waitFor("VRB", kStartAttempts);
  ASSERT_NE(window, 0u) << game.errors();

  // The scene manager's background in the bottom corners; the box's front
  // face at the centre, lit at 0.9 of its diffuse colour: 0.5 x ambient
  // (100, 150, 200) + diffuse (200, 100, 50) x light (0.6, 0.8, 0.4) x 0.9;
  // the overlay's first line in white over its dark grey shadow.
  const int background[3] = {0x20, 0x40, 0x80}, lit[3] = {158, 147, 118};
  const int white[3] = {255, 255, 255}, shadow[3] = {0x40, 0x40, 0x40};
  const unsigned width = 2048;
  const unsigned height = 768;
  std::vector<uint8_t> shot;
  auto at = [&](unsigned x, unsigned y) { return &shot[(static_cast<size_t>(y) * width + x) * 4]; };
  auto firstLineHas = [&](const int rgb[3]) {
    int n = 0;
    for (unsigned y = 8; y < 28; ++y) {
      for (unsigned x = 8; x < 160; ++x) n += near(at(x, y), rgb, 2);
    }
    return n;
  };
  auto shows = [&] {
    return near(at(0, height - 1), background, 2) && near(at(width - 1, height - 1), background, 2) &&
           near(at(width / 2, height / 2), lit, 4) && firstLineHas(white) > 10 && firstLineHas(shadow) > 10;
  };
  // A bounded wait for the first frames (shaders compile on the software
  // renderer), not a timing: the probes decide.
  for (int i = 0; i < kStartAttempts; ++i) {
    shot = wm.grab(window, width, height);
    if (shot.size() == static_cast<size_t>(width) * height * 4 && shows()) break;
    usleep(100000);
  }
  ASSERT_EQ(shot.size(), static_cast<size_t>(width) * height * 4);
  ASSERT_TRUE(vrtest::writePng(VR_SCREENSHOT_PATH, width, height, shot));
  EXPECT_TRUE(near(at(0, height - 1), background, 2));
  EXPECT_TRUE(near(at(width - 1, height - 1), background, 2));
  const uint8_t* centre = at(width / 2, height / 2);
  EXPECT_TRUE(near(centre, lit, 4)) << int(centre[0]) << "," << int(centre[1]) << "," << int(centre[2]);
  EXPECT_GT(firstLineHas(white), 10);
  EXPECT_GT(firstLineHas(shadow), 10);

  wm.requestClose(window);
  EXPECT_EQ(game.waitExit(kExitAttempts), 0) << game.errors();
  EXPECT_EQ(vrtest::occurrences(game.errors(), "get ClientMessage\n"), 1u) << game.errors();
}

TEST_F(ProgramTest, AnEmptyDataDirectoryIsReportedAndTheViewerRunsOn) {
  vrtest::TempDir empty("vrride_data");
  std::vector<std::string> env = displayEnv();
  env.push_back("VUD_DIR=" + empty.path());
  vrtest::ChildProcess game(ENGINE_SYSTEM_VIEWER_PATH, {}, env, {});
  ASSERT_TRUE(game.started());
  vrtest::WindowManager wm(s_server->display());
  ASSERT_NE(wm.display(), nullptr);
  Window window = wm.waitFor("VRB", kStartAttempts);
  ASSERT_NE(window, 0u) << game.errors();
  auto reported = [&] {
    const std::string e = game.errors();
    return e.find("the shaders did not start") != std::string::npos &&
           e.find("scene database " + empty.path() + "/scene/viewer.efo did not load") != std::string::npos;
  };
  for (int i = 0; i < kStartAttempts && !reported(); ++i) usleep(100000);
  EXPECT_TRUE(reported()) << game.errors();
  // Still running, with its window.
  EXPECT_NE(wm.find("VRB"), 0u);

  wm.requestClose(window);
  EXPECT_EQ(game.waitExit(kExitAttempts), 0) << game.errors();
  EXPECT_EQ(vrtest::occurrences(game.errors(), "get ClientMessage\n"), 1u) << game.errors();
}

}  // namespace

}  // namespace program_test
