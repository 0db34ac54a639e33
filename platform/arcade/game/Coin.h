// gsysCoin (g_pCoin): the cabinet's coin handling and credit display. Per
// frame it plays the coin and credit sounds, keeps the SRAM copy of the
// bookkeeping current, turns start presses (and, in automatic play, random
// draws) into game-start requests or in-game joins, and shows the insert-coin
// and press-start prompts, the credit count, free play and the start lamps.
//
// The display is 24 layout instances of "ok_system.fnr" ("ok_43_system.fnr"
// in the 4:3 screen modes): eight kinds, each for player 1, player 2 and the
// common display. The loops switch the display mode and the two checks:
// the attract screens turn the display and the coin checks on, the game the
// start checks and the credit text only, the ride start-up loop everything
// off.
//
// gsysSensor: a sensor-status class that nothing creates; it reports no
// status.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"

class gsysCoin {
 public:
  enum Kind : int {
    KIND_COIN = 0,
    KIND_CREDIT,
    KIND_FREE_PLAY,
    KIND_INSERT,
    KIND_INSERT_MORE,
    KIND_PRESS_START,
    KIND_WAIT,
    KIND_CREDIT_TO_START,
    kKinds
  };
  enum Instance : int { PLAYER1 = 0, PLAYER2, COMMON, kInstances };
  enum Display : int { DISP_OFF = -1, DISP_CREDIT_ONLY = 0, DISP_FULL = 1 };
  // Start-request bits of GameStartReq.
  enum : int { REQ_PLAYER1 = 1, REQ_PLAYER2 = 2, REQ_ATTRACT = 4 };
  static constexpr int kTextSize = 255;
  static constexpr int kCountdown = 60;   // frames the credit text stays after a sound
  static constexpr int kBlinkFrames = 30;
  static constexpr u8 kStartLamp[2] = {0x80, 0x10};

  // Display off, checks off, not in game, warning pending; the credit copies
  // refreshed and the 24 instances created hidden.
  gsysCoin();
  ~gsysCoin();
  gsysCoin(const gsysCoin&) = delete;
  gsysCoin& operator=(const gsysCoin&) = delete;

  void exec();

  // Display mode; setDispON and setDispCoinOnly leave it off in ticket
  // operation.
  void setDispON();
  void setDispCoinOnly();
  void setDispOFF() { m_iDisp = DISP_OFF; }
  void setCoinCheckON() { m_iCoinCheck = 1; }
  void setCoinCheckOFF() { m_iCoinCheck = 0; }
  void setStartCheckON() { m_iStartCheck = 1; }
  void setStartCheckOFF() { m_iStartCheck = 0; }
  // The start-check switch itself: 1 while the start checks are on.
  int isStartCheckOFF() const { return m_iStartCheck; }

  // In game; a pending player start becomes that player's join request.
  void setIngame();
  int GameStartReq() const { return m_uStartReq; }
  void WarningFinish() { m_bWarning = false; }

  // Kinds 0-5 and 7 of every instance hidden; OffAllAll hides all 24.
  void OffAll();
  void OffAllAll();
  // Restarts the animation of all 24 instances and the message layouts.
  void Restart2D();

  void On(Kind kind, int instance);
  void Off(Kind kind, int instance);
  void OnCoin(int i) { On(KIND_COIN, i); }
  void OffCoin(int i) { Off(KIND_COIN, i); }
  void OnCredit(int i) { On(KIND_CREDIT, i); }
  void OffCredit(int i) { Off(KIND_CREDIT, i); }
  void OnFreePlay(int i) { On(KIND_FREE_PLAY, i); }
  void OffFreePlay(int i) { Off(KIND_FREE_PLAY, i); }
  void OnInsert(int i) { On(KIND_INSERT, i); }
  void OffInsert(int i) { Off(KIND_INSERT, i); }
  void OnInsertMore(int i) { On(KIND_INSERT_MORE, i); }
  void OffInsertMore(int i) { Off(KIND_INSERT_MORE, i); }
  void OnPressStartButton(int i) { On(KIND_PRESS_START, i); }
  void OffPressStartButton(int i) { Off(KIND_PRESS_START, i); }
  void OnCreditToStart(int i) { On(KIND_CREDIT_TO_START, i); }
  void OffCreditToStart(int i) { Off(KIND_CREDIT_TO_START, i); }
  // The wait flag; the display shows the wait layout while it is set.
  void OnWait(int i);
  void OffWait(int i);
  // Copy the text into the instance's buffer (cut at 254 characters) and
  // point the instance's text entry at it, when the instance exists.
  void setCoinValue(int i, const char* text);
  void setCreditValue(int i, const char* text);
  void setCreditToStartValue(int i, const char* text);

  // The layout instance of a kind, -1 when none.
  int getId(Kind kind, int instance) const;

  int m_iBlink = 0;
  int m_iFrame = 0;
  int m_iDisp = DISP_OFF;
  int m_iStartCheck = 0;
  int m_iCoinCheck = 0;
  int m_iCountdown = 0;
  int m_uStartReq = 0;
  u8 m_bWait[kInstances] = {};
  bool m_bCoin = false;
  bool flag = false;  // in game: set by setIngame, cleared by the in-game flow
  bool m_bWarning = true;
  int m_id[kKinds][kInstances];
  char m_strCredit[kInstances][kTextSize] = {};
  char m_strCoin[kInstances][kTextSize] = {};
  char m_strCreditToStart[kTextSize] = {};

 private:
  void init2D();
  void del2D();
  void check();
  bool checkAttractStart() const;
  bool checkPlayerStart(int player) const;
  void startPlayer(int player);
  void DispIngameCredit();
  void DispCreditAdvertise();
  // Insert coin, insert more or press start of an instance by credit status.
  void showCreditStatus(int instance, int status);
  // The credit text of an instance, or its free-play layout when the credit
  // module gives none; with `cost` also the credits-to-start text.
  void showCredit(int instance, const char* text, bool cost);
  void setText(Kind kind, int instance, char* buffer, const char* text);
};

class gsysSensor {
 public:
  gsysSensor() = default;
  ~gsysSensor() = default;
  // No sensor status exists: always 0.
  int getStatus(int /*sensor*/) const { return 0; }
};

extern gsysCoin* g_pCoin;
