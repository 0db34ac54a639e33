// The attract screens: small loops on the attract loop's own loop manager
// (pAdvLoopManager). Each sets the credit handling's display and checks at
// its init (the table advCreditSetting), shows its layouts through the game's
// layout table and names the next screen when its time is up.
//
//   "adv warning"  region 1 without the marker file: the warning for 600
//                  frames, then the marker file; otherwise ends on its
//                  second frame. Then "adv logo".
//   "adv rating"   region 2: 180 frames of the age rating after the title,
//                  then the start-demo request ("adv rating2" opens later
//                  entries into attract mode and goes on to "adv logo").
//   "adv logo"     240 frames of the maker logo with the boards' ids, 180 of
//                  the second logo, then "adv notice"; takes the next demo
//                  row at its init.
//   "adv notice"   the notice text until frame 180 and the loads' end, then
//                  "adv title".
//   "adv title"    780 frames, the demo stage's loads, 120 frames of exit,
//                  then "adv rating" (region 2) or the start-demo request.
//   "adv title2"   after a coin: 900 frames, a coin restarting the timer.
//   "adv ranking", "adv demo harrok", "adv dummy" (the attract loop parks
//                  the manager there while it runs states of its own).
//   "main"         the demo play: the play loop with its attract mark, on
//                  the stage and area of the demo row.
//
// A layout slot is -1 when none is shown; every free sets it to -1 at once,
// so finish and the destructor may both free. Main thread only.
#pragma once

#include <cstddef>

#include "game/shell/Loop.h"
#include "game/shell/PlayLoop.h"

class FnkTrunk;

// The credit display a screen's init sets.
enum class AdvDisplay { kOff, kOn, kOnRestart };
// What a screen's init does to the frame clear switch.
enum class AdvFrameClear { kUnchanged, kOn, kOff };

struct SAdvCreditSetting {
  const char* mode;
  AdvDisplay display;
  bool coinCheck;
  bool startCheck;
  AdvFrameClear frameClear;
};
// The row of a screen's mode name, or null.
const SAdvCreditSetting* advCreditSetting(const char* mode);
// Every row, for tests.
const SAdvCreditSetting* advCreditSettings(int* count);

// The screens' layout files.
enum class AdvLayout { kWarning, kRating, kLogo, kSecondLogo, kTitle, kInstruction };
// The bank-manager name of a layout's file for a region (1 Japanese, else
// English) and screen mode (non-zero: 4:3), with the extension given
// (".fnd" or ".fnr"); false when the text does not fit.
bool advLayoutName(AdvLayout layout, int region, int screenMode, const char* extension, char* out, size_t size);

// Loads a layout pair, or deletes it (no bank manager: nothing).
void advLoadLayout(AdvLayout layout);
void advDeleteLayout(AdvLayout layout);
// Shows a loaded layout with the move type and branch given; -1 when it
// cannot be shown.
int advShowLayout(AdvLayout layout, int moveType, int branch);
// Frees a layout slot and sets it to -1.
void advFreeLayout(int* slot);
// Starts / puts to sleep a branch of a slot's trunk; nothing for -1.
void advStartBranch(int slot, int branch);
void advSleepBranch(int slot, int branch);
// The running trunk of a slot, null for -1 or an empty slot.
FnkTrunk* advTrunk(int slot);

class usrAdvLoopWarning : public mtrLoop {
 public:
  ~usrAdvLoopWarning() override { release(); }
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override;
  int m_iLayout = -1;

 private:
  bool shown() const;
  void release();
  bool m_bLoaded = false;
};

class usrAdvLoopRating : public mtrLoop {
 public:
  ~usrAdvLoopRating() override;
  // "adv rating" / "adv rating2".
  void set(mtrLoopManager* manager);
  void set2(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override;

 private:
  bool m_bSecond = false;
};

class usrAdvLoopLogo : public mtrLoop {
 public:
  static constexpr int kLogoFrames = 240;
  static constexpr int kSecondFrames = 180;
  ~usrAdvLoopLogo() override { release(); }
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override;
  int m_iStep = 0;
  int m_iTimer = 0;
  int m_iLogoLayout = -1;
  int m_iSecondLayout = -1;

 private:
  void release();
  bool m_bLoaded = false;
};

class usrAdvLoopNotice : public mtrLoop {
 public:
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override {}
  // The three lines of a region (1 EUC-JP, else English).
  static const char* const* lines(int region);
};

class usrAdvLoopTitle : public mtrLoop {
 public:
  static constexpr int kTitleFrames = 780;
  static constexpr int kExitFrames = 120;
  static constexpr int kFadeFrames = 115;
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override {}
  // The story scene the title queues for a demo stage.
  static int sceneOf(int stage);
  int m_iTitleTimer = 0;
  int m_iExitTimer = 0;
  int m_iSpare = 0;
};

class usrAdvLoopTitle2 : public mtrLoop {
 public:
  static constexpr int kFrames = 900;
  ~usrAdvLoopTitle2() override { advFreeLayout(&m_iLayout); }
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override { advFreeLayout(&m_iLayout); }
  // The title's branch of a theme setting, -1 for none.
  static int themeBranch(int theme);
  int m_iLayout = -1;
  int m_iTimer = 0;
};

class usrAdvLoopRanking : public mtrLoop {
 public:
  ~usrAdvLoopRanking() override { release(); }
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override { release(); }
  int m_iStep = 0;
  int m_iSpare = 0;

 private:
  static void release();
};

class usrAdvLoopDemoHarrok : public mtrLoop {
 public:
  static constexpr int kFrames = 180;
  void set(mtrLoopManager* manager);
  void init() override;
  void exec() override;
  void finish() override;
};

class usrAdvLoopDummy : public mtrLoop {
 public:
  void set(mtrLoopManager* manager);
  void init() override {}
  void exec() override {}
  void finish() override {}
};

// The screens the attract loop's init creates, in its order of
// registration.
struct SAdvScreens {
  usrAdvLoopLogo logo;
  usrAdvLoopNotice notice;
  usrAdvLoopTitle title;
  usrAdvLoopTitle2 title2;
  usrAdvLoopRanking ranking;
  usrAdvLoopDemoHarrok demoHarrok;
  MainGameLoop demo;  // "main", the demo play (its attract mark set)
  usrAdvLoopDummy dummy;
  usrAdvLoopWarning warning;
  usrAdvLoopRating rating;
  usrAdvLoopRating rating2;
};
