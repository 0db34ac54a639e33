// The run configuration of a desktop run from an environment that points
// every user directory into a temporary directory: defaults, fallbacks,
// settings, refusals, and the directories made when it is applied.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>

#include "platform/arcade/lib/am_backup.h"
#include "platform/arcade/panel/RunConfig.h"
#include "testkit/TempDir.h"

namespace run_config_test {

namespace {

using vrpanel::RunConfig;

// The configuration is read through a lookup function, so the tests replace m_env and never touch
// the environment of the process. read() expects success and returns the configuration, while
// refused() expects failure and returns the message.
class RunConfigTest : public testing::Test {
 protected:
  // The function looks into m_env at each call and gives null for a name that is not set, as
  // getenv does. It holds this, so it must not outlive the fixture, and a returned text lasts only
  // until its entry changes.
  vrpanel::Environment env() {
    return [this](const char* name) -> const char* {
      auto it = m_env.find(name);
      return it == m_env.end() ? nullptr : it->second.c_str();
    };
  }
  RunConfig read() {
    RunConfig c;
    std::string error;
    // EXPECT and not ASSERT, since ASSERT can only be used in functions that return nothing.
    EXPECT_TRUE(vrpanel::runConfigFrom(env(), &c, &error)) << error;
    return c;
  }
  std::string refused() {
    RunConfig c;
    std::string error;
    EXPECT_FALSE(vrpanel::runConfigFrom(env(), &c, &error));
    return error;
  }
  std::string at(const std::string& name) const { return m_dir.file(name); }

  vrtest::TempDir m_dir;
  std::map<std::string, std::string> m_env;
};

TEST_F(RunConfigTest, DefaultsLiveInTheUsersStateAndRuntimeDirectories) {
  m_env = {{"HOME", at("home")},
           {"XDG_STATE_HOME", at("state")},
           {"XDG_RUNTIME_DIR", at("run")},
           {"XDG_CONFIG_HOME", at("config")}};
  RunConfig c = read();
  EXPECT_EQ(c.backend, AM_BACKEND_EMULATED);
  EXPECT_EQ(c.nvramDir, at("state/vrride/nvram"));
  EXPECT_EQ(c.rootPrefix, at("run/vrride/root"));
  EXPECT_TRUE(c.desktopPanel);
  EXPECT_TRUE(c.attendant);
  EXPECT_EQ(c.jvsNodes, 1);
  EXPECT_EQ(c.panelConfig, "");  // no file there
  // An empty file is enough: only its being there decides whether the default path is taken, and
  // the next read finds it.
  m_dir.write("config/vrride/panel.conf", {});
  EXPECT_EQ(read().panelConfig, at("config/vrride/panel.conf"));
}

TEST_F(RunConfigTest, WithoutXdgDirectoriesHomeAndTheTemporaryFolderServe) {
  // A relative XDG directory is not to be used.
  m_env = {{"HOME", at("home")}, {"TMPDIR", at("tmp")}, {"XDG_STATE_HOME", "relative"}};
  m_dir.write("home/.config/vrride/panel.conf", {});
  RunConfig c = read();
  // XDG_STATE_HOME is set but relative, so it counts as missing and the path is built from HOME.
  EXPECT_EQ(c.nvramDir, at("home/.local/state/vrride/nvram"));
  // The temporary folder may be shared between users, so the directory name carries the user id;
  // under XDG_RUNTIME_DIR it does not.
  EXPECT_EQ(c.rootPrefix, at("tmp/vrride-" + std::to_string(getuid()) + "/root"));
  EXPECT_EQ(c.panelConfig, at("home/.config/vrride/panel.conf"));
}

TEST_F(RunConfigTest, SettingsOverrideTheDefaults) {
  m_env = {{"HOME", at("home")},
           {"VR_ROOT_PREFIX", at("cab")},
           {"VR_NVRAM_DIR", at("nv")},
           {"VR_PANEL_SCRIPT", at("cycle.txt")},
           {"VR_PANEL_CONFIG", at("keys.conf")},
           {"VR_ATTENDANT", "off"},
           {"VR_JVS_NODES", "0"},
           {"VR_BACKEND", "emulated"}};
  RunConfig c = read();
  EXPECT_EQ(c.jvsNodes, 0);
  EXPECT_EQ(c.rootPrefix, at("cab"));
  EXPECT_EQ(c.nvramDir, at("nv"));
  EXPECT_EQ(c.panelScript, at("cycle.txt"));
  // A script takes the place of the desktop panel, though the panel's configuration file is still
  // passed on.
  EXPECT_FALSE(c.desktopPanel);
  EXPECT_EQ(c.panelConfig, at("keys.conf"));
  EXPECT_FALSE(c.attendant);

  // The real back-end has the cabinet's own paths and nothing in front.
  m_env = {{"HOME", at("home")}, {"VR_BACKEND", "real"}};
  c = read();
  EXPECT_EQ(c.backend, AM_BACKEND_REAL);
  EXPECT_EQ(c.rootPrefix, "");
  EXPECT_EQ(c.nvramDir, "");
  EXPECT_FALSE(c.desktopPanel);
  EXPECT_FALSE(c.attendant);
}

TEST_F(RunConfigTest, UnusableSettingsAreRefused) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* error;
  };
  // With the real back-end it is the setting itself that is refused, even with a value that would
  // be good on the simulated cabinet. Numbers must match as a whole: "2x" is not taken as 2.
  const Case cases[] = {
      {{{"XDG_RUNTIME_DIR", "/run/x"}}, "no directory for the NVRAM images: set VR_NVRAM_DIR, XDG_STATE_HOME or HOME"},
      {{{"HOME", "/h"}, {"VR_ATTENDANT", "maybe"}}, "VR_ATTENDANT is on or off, not \"maybe\""},
      {{{"VR_BACKEND", "real"}, {"VR_PANEL_SCRIPT", "/s"}},
       "the panels drive the simulated cabinet; the real back-end has its own"},
      {{{"VR_BACKEND", "real"}, {"VR_ATTENDANT", "on"}}, "the attendant serves the simulated cabinet only"},
      {{{"HOME", "/h"}, {"VR_JVS_NODES", "3"}}, "VR_JVS_NODES is 0, 1 or 2, not \"3\""},
      {{{"VR_BACKEND", "real"}, {"VR_JVS_NODES", "1"}},
       "VR_JVS_NODES sets the simulated cabinet; the real back-end has its own"},
      {{{"HOME", "/h"}, {"VR_REGION", "4"}}, "VR_REGION is 1, 2 or 3, not \"4\""},
      {{{"HOME", "/h"}, {"VR_REGION", "2x"}}, "VR_REGION is 1, 2 or 3, not \"2x\""},
      {{{"VR_BACKEND", "real"}, {"VR_REGION", "2"}},
       "VR_REGION sets the emulated cabinet; the real back-end has its own"},
  };
  for (const Case& k : cases) {
    m_env = k.env;
    EXPECT_EQ(refused(), k.error);
  }
}

TEST_F(RunConfigTest, ApplyingMakesPrivateDirectoriesAndInstallsThem) {
  m_env = {{"XDG_STATE_HOME", at("state")}, {"XDG_RUNTIME_DIR", at("run")}};
  const RunConfig c = read();
  std::string error;
  ASSERT_TRUE(vrpanel::applyRunConfig(c, &error)) << error;
  EXPECT_EQ(amBackendGet(), AM_BACKEND_EMULATED);
  EXPECT_EQ(amBackendGetRootPrefix(), c.rootPrefix);
  EXPECT_EQ(amBackendGetNvramDir(), c.nvramDir);
  EXPECT_EQ(amBackendPath("/var/tmp/seatini"), c.rootPrefix + "/var/tmp/seatini");
  // The parent run/vrride is checked as well, since it is made on the way to the root prefix and
  // must be just as private.
  for (const std::string& dir : {c.rootPrefix, c.nvramDir, at("run/vrride")}) {
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0) << dir;
    // The mask keeps only the permission bits, as st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
  }
  // Applying again finds them there.
  EXPECT_TRUE(vrpanel::applyRunConfig(c, &error)) << error;

  // A file in the way.
  m_dir.write("blocked", {});
  // "blocked" is a plain file, so no directory can be made beneath it, and the message must name
  // that path.
  RunConfig blocked = c;
  blocked.nvramDir = at("blocked/nvram");
  EXPECT_FALSE(vrpanel::applyRunConfig(blocked, &error));
  EXPECT_NE(error.find(at("blocked")), std::string::npos) << error;
  // These settings are global to the process; cleared here, they do not reach the tests that run
  // later.
  amBackendSetRootPrefix(nullptr);
  amBackendSetNvramDir(nullptr);
}

// VR_REGION chooses the region byte of the emulated cabinet's default system
// record: game regions 1 to 3 are bytes 0 to 2; unset, the byte stays 0.
TEST_F(RunConfigTest, TheRegionFillsTheDefaultSystemRecord) {
  struct Row {
    const char* setting;  // null: not set
    int region;
    u8 byte;
  };
  const Row rows[] = {{"1", 1, 0}, {"2", 2, 1}, {"3", 3, 2}, {nullptr, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.setting != nullptr ? r.setting : "unset");
    m_env = {{"XDG_STATE_HOME", at("state")}, {"XDG_RUNTIME_DIR", at("run")}};
    // The first and last rows both end in byte 0; only the region in the configuration, 1 or 0,
    // tells them apart.
    if (r.setting != nullptr) m_env["VR_REGION"] = r.setting;
    const RunConfig c = read();
    EXPECT_EQ(c.region, r.region);
    // 9 is none of the expected bytes, so a run that left the region alone would show. The row
    // without a setting must write 0 over it too. For "2" the region is 2 and the byte 1.
    amSysData_SetDefaultRegion(9);
    std::string error;
    ASSERT_TRUE(vrpanel::applyRunConfig(c, &error)) << error;
    AM_SYSDATA_STATIC image{};
    amSysData_InitStatic(&image);
    EXPECT_EQ(image.region, r.byte);
  }
  amSysData_SetDefaultRegion(0);
  amBackendSetRootPrefix(nullptr);
  amBackendSetNvramDir(nullptr);
}

}  // namespace

}  // namespace run_config_test
