// The panel's configuration file and scripts: what a good file changes, the
// line number and reason of the first bad line (with nothing changed), and
// how the scripted panel plays its steps frame by frame.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

#include "platform/arcade/panel/PanelConfig.h"
#include "platform/arcade/panel/ScriptPanel.h"
#include "testkit/TempDir.h"

namespace panel_files_test {

namespace {

using namespace vrpanel;

TEST(PanelSignals, EveryNameFindsItsSignal) {
  for (const SignalInfo& s : kSignals) {
    // Starts as a valid signal, so for the row of Motion itself only the return value shows that
    // the name was found.
    Signal found = Signal::Motion;
    ASSERT_TRUE(signalByName(s.name, &found)) << s.name;
    EXPECT_EQ(found, s.signal) << s.name;
  }
  Signal unused = Signal::Motion;
  EXPECT_FALSE(signalByName("start3", &unused));
  EXPECT_FALSE(signalByName("", &unused));
}

// Samples the default bindings across buttons and keys. The code is a button number or an X keysym
// depending on the kind, so both are needed to look a binding up.
TEST(PanelConfigFile, DefaultsFollowTheCabinetKeyTable) {
  const PanelConfig c = PanelConfig::defaults();
  struct Case {
    InputKind kind;
    u32 code;
    Signal signal;
  };
  const Case cases[] = {
      {InputKind::Button, 1, Signal::Trigger1}, {InputKind::Button, 3, Signal::Action1},
      {InputKind::Button, 2, Signal::GunButton1}, {InputKind::Key, XK_space, Signal::Trigger2},
      {InputKind::Key, XK_Left, Signal::Left2},   {InputKind::Key, XK_1, Signal::Start1},
      {InputKind::Key, XK_6, Signal::Coin2},      {InputKind::Key, XK_9, Signal::Service1},
      {InputKind::Key, XK_F2, Signal::Test},      {InputKind::Key, XK_F3, Signal::Push1},
      {InputKind::Key, XK_g, Signal::GameStop},   {InputKind::Key, XK_m, Signal::Motion},
      {InputKind::Key, XK_Prior, Signal::TurnEnd},
  };
  for (const Case& k : cases) {
    const Binding* b = c.find(k.kind, k.code);
    ASSERT_NE(b, nullptr) << k.code;
    EXPECT_EQ(b->signal, k.signal) << k.code;
  }
  // Guns count from 0 here: 0 is gun1, 1 is gun2 and -1 is none.
  EXPECT_EQ(c.pointerGun, 0);
  EXPECT_EQ(c.cabinet.gunLow, 0x1800);
  EXPECT_EQ(c.cabinet.gunHigh, 0xE800);
}

// The usage's key list is the defaults as file lines: read into an empty
// mapping they give every default binding back, in order.
TEST(PanelConfigFile, DescribedBindingsReadBackAsTheDefaults) {
  const PanelConfig defaults = PanelConfig::defaults();
  const std::string lines = describeBindings(defaults);
  // Searched for with the line end included, so each binding must stand on a line of its own with
  // nothing after the signal name.
  EXPECT_NE(lines.find("key F2 = test\n"), std::string::npos) << lines;
  EXPECT_NE(lines.find("button 1 = trigger1\n"), std::string::npos) << lines;
  PanelConfig read = defaults;
  // Only the bindings are emptied. With the defaults left in, the read could give the right result
  // without adding anything.
  read.bindings.clear();
  std::string error;
  ASSERT_TRUE(readPanelConfig(lines, &read, &error)) << error;
  // Stops the test on a different size, since the loop below uses one index for both lists.
  ASSERT_EQ(read.bindings.size(), defaults.bindings.size());
  for (size_t i = 0; i < read.bindings.size(); ++i) {
    EXPECT_EQ(read.bindings[i].kind, defaults.bindings[i].kind) << i;
    EXPECT_EQ(read.bindings[i].code, defaults.bindings[i].code) << i;
    EXPECT_EQ(read.bindings[i].signal, defaults.bindings[i].signal) << i;
  }
}

TEST(PanelConfigFile, LinesReplaceBindingsAndSettings) {
  PanelConfig c = PanelConfig::defaults();
  std::string error;
  // One text covers the forms a line may take: a CR before the line end, an empty line, leading
  // blanks, a comment after a setting, hexadecimal and decimal numbers, and a last line without a
  // line end.
  ASSERT_TRUE(readPanelConfig("# my keys\r\n"
                              "\n"
                              "key x = start1\n"
                              "  key 1 = none   # one is off\n"
                              "key X = coin2\n"
                              "button 3 = trigger2\n"
                              "pointer = gun2\n"
                              "gun-range = 0x1000 61440\n"
                              "sight-step = 64",
                              &c, &error))
      << error;
  EXPECT_EQ(c.find(InputKind::Key, XK_x)->signal, Signal::Start1);
  // The case of a letter counts: x and X are two keysyms and carry two bindings.
  EXPECT_EQ(c.find(InputKind::Key, XK_X)->signal, Signal::Coin2);
  // Binding a key to none removes its entry, so the lookup gives null and not some empty signal.
  EXPECT_EQ(c.find(InputKind::Key, XK_1), nullptr);
  EXPECT_EQ(c.find(InputKind::Button, 3)->signal, Signal::Trigger2);
  EXPECT_EQ(c.find(InputKind::Key, XK_2)->signal, Signal::Start2);  // untouched
  EXPECT_EQ(c.pointerGun, 1);
  EXPECT_EQ(c.cabinet.gunLow, 0x1000);
  // 61440 in the file is 0xF000.
  EXPECT_EQ(c.cabinet.gunHigh, 0xF000);
  EXPECT_EQ(c.cabinet.sightStep, 64);
  // A second read builds on what the configuration already holds and changes only the settings it
  // names.
  ASSERT_TRUE(readPanelConfig("pointer = none", &c, &error));
  EXPECT_EQ(c.pointerGun, -1);
}

TEST(PanelConfigFile, ABadLineIsNamedAndChangesNothing) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"key", "line 1: key NAME = SIGNAL"},
      {"key 1 start1", "line 1: key NAME = SIGNAL"},
      {"key x = start1\n\n# c\nkey nosuchkey = start1", "line 4: unknown key \"nosuchkey\""},
      {"key 1 = start9", "line 1: unknown signal \"start9\""},
      {"button 0 = start1", "line 1: a mouse button is 1 to 5, not \"0\""},
      {"button 6 = start1", "line 1: a mouse button is 1 to 5, not \"6\""},
      {"pointer = gun3", "line 1: the pointer aims gun1, gun2 or none, not \"gun3\""},
      {"gun-range = 5 5", "line 1: the gun range needs two different ends"},
      {"gun-range = 0 0x10000", "line 1: gun-range = LOW HIGH, each 0 to 0xFFFF"},
      {"sight-step = -1", "line 1: sight-step = N, 0 to 0xFFFF"},
      {"key x = start1\nvolume = 3", "line 2: unknown setting \"volume\""},
  };
  for (const Case& k : cases) {
    PanelConfig c = PanelConfig::defaults();
    std::string error;
    EXPECT_FALSE(readPanelConfig(k.text, &c, &error)) << k.text;
    EXPECT_EQ(error, k.error);
    // The defaults do not bind x, so finding it here would mean that a good line before the bad
    // one had been kept.
    EXPECT_EQ(c.find(InputKind::Key, XK_x), nullptr) << k.text;
  }
  // A zero byte inside a key name is refused, not cut off.
  PanelConfig c = PanelConfig::defaults();
  std::string error;
  // The length is given because a plain literal would end at the zero byte. The 16 bytes are "key
  // 1", the zero, and "x = start1". A reader that cut the name at the zero would take it for key 1
  // and accept the line.
  EXPECT_FALSE(readPanelConfig(std::string_view("key 1\0x = start1", 16), &c, &error));
  EXPECT_EQ(error, "line 1: a key name holds a zero byte");
}

TEST(PanelConfigFile, FilesThatCannotBeReadSaySo) {
  vrtest::TempDir dir;
  PanelConfig c = PanelConfig::defaults();
  std::string error;
  EXPECT_FALSE(loadPanelConfig(dir.file("missing.conf"), &c, &error));
  EXPECT_EQ(error, dir.file("missing.conf") + ": cannot be read: No such file or directory");
  // A directory exists but is no file, and gets a message of its own rather than a system error.
  EXPECT_FALSE(loadPanelConfig(dir.path(), &c, &error));
  EXPECT_EQ(error, dir.path() + ": not a file");
  // The file can be read but its content is bad, so the parser's message, with its line number,
  // follows the path.
  const std::string bad = dir.write("bad.conf", {'k', 'e', 'y', '\n'});
  EXPECT_FALSE(loadPanelConfig(bad, &c, &error));
  EXPECT_EQ(error, bad + ": line 1: key NAME = SIGNAL");
}

// Every error of a file names it once, at its head, and shows the file's
// words with their unprintable bytes escaped and long words cut, so a
// garbage file puts nothing raw on the terminal; a script's errors alike.
TEST(PanelConfigFile, ErrorsNameTheFileOnceAndEscapeItsBytes) {
  vrtest::TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // after "FILE: "
  };
  // Bytes above 0x7F are escaped one by one, even where they form a UTF-8 letter, as \xc3\xa9
  // does. A quote or backslash gets a backslash, so the end of the quoted word stays clear. The
  // mark for a cut word stands outside the quotes.
  const Case cases[] = {
      {"control bytes", "\x01\x7f\x1b[2J = x\n", "line 1: unknown setting \"\\x01\\x7f\\x1b[2J\""},
      {"zero and high bytes", std::string("key a = \xff\0\xc3\xa9", 12),
       "line 1: unknown signal \"\\xff\\x00\\xc3\\xa9\""},
      {"quote and backslash", "pointer = \"\\", "line 1: the pointer aims gun1, gun2 or none, not \"\\\"\\\\\""},
      {"a long word", std::string(100, 'z'), "line 1: unknown setting \"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz\"..."},
  };
  for (const Case& k : cases) {
    // Written from the string's full range, so the zero byte in the second row reaches the file.
    // Each row overwrites the same file, which is read before the next row.
    const std::string path = dir.write("garbage.conf", std::vector<unsigned char>(k.bytes.begin(), k.bytes.end()));
    PanelConfig c = PanelConfig::defaults();
    std::string error;
    EXPECT_FALSE(loadPanelConfig(path, &c, &error)) << k.name;
    EXPECT_EQ(error, path + ": " + k.error) << k.name;
  }
  // The bytes spell "at 1 tap " followed by 0x07 and 0xfe, so the line is well formed up to the
  // signal name.
  const std::string script = dir.write("garbage.txt", {'a', 't', ' ', '1', ' ', 't', 'a', 'p', ' ', 0x07, 0xfe});
  PanelScript steps;
  std::string error;
  EXPECT_FALSE(loadPanelScript(script, &steps, &error));
  EXPECT_EQ(error, script + ": line 1: unknown signal \"\\x07\\xfe\"");
  // A name that holds such bytes itself is shown escaped too.
  EXPECT_FALSE(loadPanelScript(dir.file("new\nline"), &steps, &error));
  EXPECT_EQ(error, dir.file("new\\x0aline") + ": cannot be read: No such file or directory");
}

// The signals down in each of `frames` frames, with the board's request code
// per frame.
std::vector<std::string> play(ScriptedPanel& panel, const std::vector<u8>& requests) {
  std::vector<std::string> out;
  for (u32 f = 0; f < requests.size(); ++f) {
    // A fresh input for each frame: a signal held over several frames shows only if the panel sets
    // it again at every poll.
    PanelInput input{};
    CabinetView view{};
    view.frame = f;
    view.board = true;
    view.request = requests[f];
    panel.poll(view, &input);
    std::string down;
    for (const SignalInfo& s : kSignals) {
      // Names are joined in the order of kSignals and not in the order of the presses, so the
      // expected strings follow that table.
      if (input.isDown(s.signal)) down += std::string(down.empty() ? "" : " ") + s.name;
    }
    // Index 1 is player 2. The mark shows only on frames where the panel sets an aim.
    if (input.aim[1].set) down += " aim2";
    out.push_back(down);
  }
  return out;
}

// Steps wait either for a frame or for a request change. Request 3 arrives at frame 3, so
// initialize goes down there, and its +2 release acts at frame 5.
TEST(PanelScriptFile, StepsActAtTheirFramesAndRequestChanges) {
  PanelScript script;
  std::string error;
  ASSERT_TRUE(readPanelScript("at 1 tap coin1\n"
                              "at 2 press start1 service1\n"
                              "at 4 release start1\n"
                              "on request 3 press initialize\n"
                              "on request 3 +2 release initialize\n"
                              "on request 5 tap start2\n"
                              "at 6 aim 2 0.25 1\n"
                              "at 6 press belts\n"
                              "at 6 release belts\n",
                              &script, &error))
      << error;
  ASSERT_EQ(script.steps.size(), 9u);
  EXPECT_EQ(script.steps[3].line, 4u);
  ScriptedPanel panel(script);
  // Request 3 from frame 3; it leaves and comes back at frame 7: the steps
  // that acted do not act again. Request 5 never comes.
  const std::vector<std::string> got = play(panel, {0, 0, 0, 3, 3, 3, 3, 1, 3});
  const std::vector<std::string> want = {
      "",
      "coin1",
      "start1 service1",
      "start1 service1 initialize",
      "service1 initialize",
      "service1",
      "service1 aim2",
      "service1",
      "service1",
  };
  // The tap lasts frame 1 only. Belts are pressed and released by two steps of frame 6, before the
  // input is looked at, so they never show. The aim is set on frame 6 alone.
  EXPECT_EQ(got, want);
  // The step for request 5 is still waiting, and a script is finished only when no step is left.
  EXPECT_FALSE(panel.finished());
  EXPECT_FLOAT_EQ(script.steps[6].x, 0.25f);
}

TEST(PanelScriptFile, AStepDueBeforeThePanelsFirstFrameActsAtOnce) {
  PanelScript script;
  std::string error;
  ASSERT_TRUE(readPanelScript("at 0 tap coin2\nat 2 tap test", &script, &error)) << error;
  ScriptedPanel panel(script);
  PanelInput input{};
  CabinetView view{};
  // The first poll comes at frame 10, past both steps. Neither is dropped, and both taps are down
  // in this one poll, after which the script has nothing left.
  view.frame = 10;
  panel.poll(view, &input);
  EXPECT_TRUE(input.isDown(Signal::Coin2));
  EXPECT_TRUE(input.isDown(Signal::Test));
  EXPECT_TRUE(panel.finished());
}

TEST(PanelScriptFile, ABadLineIsNamed) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A frame is at most 4294967295, the largest 32-bit number, and one more is refused instead of
  // wrapping to 0. Every name in a list is checked, so a bad second signal fails the line. The
  // word nan is refused too, although as a number it is neither below 0 nor above 1.
  const Case cases[] = {
      {"tap coin1", "line 1: a line starts with \"at\" or \"on request\""},
      {"at", "line 1: at FRAME: a frame number from 0 to 4294967295"},
      {"at -1 tap coin1", "line 1: at FRAME: a frame number from 0 to 4294967295"},
      {"at 4294967296 tap coin1", "line 1: at FRAME: a frame number from 0 to 4294967295"},
      {"at 5", "line 1: an action is missing: press, release, tap or aim"},
      {"at 5 hold coin1", "line 1: unknown action \"hold\""},
      {"at 5 tap", "line 1: tap needs a signal name"},
      {"# start\n\nat 5 tap coin1 coin3", "line 3: unknown signal \"coin3\""},
      {"on 3 tap coin1", "line 1: on request CODE: a request code from 0 to 255"},
      {"on request 256 tap coin1", "line 1: on request CODE: a request code from 0 to 255"},
      {"on request 3 +x tap coin1", "line 1: +N: the frames to wait, from 0 to 4294967295"},
      {"at 1 aim 3 0 0", "line 1: aim PLAYER X Y: player 1 or 2, X and Y from 0 to 1"},
      {"at 1 aim 1 0.5 1.5", "line 1: aim PLAYER X Y: player 1 or 2, X and Y from 0 to 1"},
      {"at 1 aim 1 nan 0", "line 1: aim PLAYER X Y: player 1 or 2, X and Y from 0 to 1"},
      {"at 1 aim 1 0.5", "line 1: aim PLAYER X Y: player 1 or 2, X and Y from 0 to 1"},
  };
  for (const Case& k : cases) {
    // A new script for each row, so no steps or message carry over from the row before.
    PanelScript script;
    std::string error;
    EXPECT_FALSE(readPanelScript(k.text, &script, &error)) << k.text;
    EXPECT_EQ(error, k.error);
  }
}

}  // namespace

}  // namespace panel_files_test
